#include "cli/search_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace jichuan {
namespace {

struct Batch {
  size_t size;
  int32_t first_rank;
  int32_t last_rank;
  friend bool operator==(const Batch&, const Batch&) = default;
};

std::vector<Batch> BatchesOf(const std::string& page) {
  std::vector<Batch> batches;
  ScanSavedPage(ByteText(std::string(page)), [&batches](std::vector<DetailedRow>& rows) {
    batches.push_back({rows.size(), rows.front().rank, rows.back().rank});
  });
  return batches;
}

std::string Blocks(size_t count) {
  std::string page;
  for (size_t i = 0; i < count; ++i) page += "<h3 ><a href=\"http://r/\">t</a></h3>";
  return page;
}

// A page's rows come in batches of at most kSavedRowBatch, ranked on across
// batches, the last batch however short; a page without rows gives none.
TEST(ScanSavedPageTest, HandsOnRowsInRankedBatches) {
  constexpr auto kFull = static_cast<int32_t>(kSavedRowBatch);
  struct Case {
    size_t blocks;
    std::vector<Batch> batches;
  };
  const std::vector<Case> cases = {
      {0, {}},
      {1, {{1, 1, 1}}},
      {kSavedRowBatch, {{kSavedRowBatch, 1, kFull}}},
      {2 * kSavedRowBatch + 3,
       {{kSavedRowBatch, 1, kFull},
        {kSavedRowBatch, kFull + 1, 2 * kFull},
        {3, 2 * kFull + 1, 2 * kFull + 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blocks);
    EXPECT_EQ(BatchesOf(Blocks(c.blocks)), c.batches);
  }
}

// Each row is the scan's, with no keyword, page 1, and an advertisement only
// when its URL is the default engine's advertisement redirect.
TEST(ScanSavedPageTest, RowsAreThoseOfTheScan) {
  std::vector<DetailedRow> rows;
  ScanSavedPage(ByteText(std::string("<h3 ><a href=\"http://www.baidu.com/baidu.php?url=a\">ad</a>"
                                     "</h3><h3 ><a href=\"http://r/\">result</a></h3>")),
                [&rows](std::vector<DetailedRow>& batch) { rows = batch; });
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].title, ByteText("ad"));
  EXPECT_TRUE(rows[0].advertisement);
  EXPECT_EQ(rows[1].url, ByteText("http://r/"));
  EXPECT_FALSE(rows[1].advertisement);
  for (const DetailedRow& row : rows) {
    EXPECT_TRUE(row.keyword.IsEmpty());
    EXPECT_EQ(row.page, 1);
  }
}

}  // namespace
}  // namespace jichuan
