#include "cli/recording/store_recorder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/test_folder.h"

namespace jichuan {
namespace {

namespace fs = std::filesystem;
using test_support::TestFolder;

const ByteText kEngine("http://e.example/s?wd=");

DetailedRow Row(const std::string& url) {
  DetailedRow row;
  row.keyword = ByteText("kw");
  row.title = ByteText("t " + url);
  row.url = ByteText(url);
  return row;
}

std::vector<std::string> Urls(const std::vector<DetailedRow>& rows) {
  std::vector<std::string> urls;
  for (const DetailedRow& row : rows) urls.push_back(row.url.Bytes());
  return urls;
}

class StoreRecorderTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = TestFolder("store_recorder_"); }
  void TearDown() override { fs::remove_all(dir_); }

  StoreRecorderSettings Settings(bool only_new, bool resolve = false,
                                 const std::string& store = "s.sqlite") const {
    return {.store_path = (dir_ / store).string(),
            .only_new = only_new,
            .resolve = resolve,
            .engine_prefix = kEngine,
            .options_utf8 = "kw",
            .feed_named_after = (dir_ / store).string(),
            .tell_now = nullptr,
            .give_up = nullptr};
  }

  fs::path dir_;
};

// --new keeps the rows no earlier run had delivered, in page order; a result
// met again later in the same run is still new to the store's earlier runs,
// and one recorded but never delivered is new again once its run ended.
TEST_F(StoreRecorderTest, NewKeepsTheRowsNoEarlierRunDelivered) {
  StoreRecorder first(Settings(true));
  std::vector<DetailedRow> page = {Row("http://a/"), Row("http://b/")};
  first.RecordPage(page);
  EXPECT_EQ(Urls(page), (std::vector<std::string>{"http://a/", "http://b/"}));
  first.RowsDelivered();
  page = {Row("http://b/"), Row("http://c/")};
  first.RecordPage(page);
  EXPECT_EQ(Urls(page), (std::vector<std::string>{"http://b/", "http://c/"}));
  first.RowsDelivered();
  first.EndRun(StoredRunEnd::kDone);

  StoreRecorder second(Settings(true));
  page = {Row("http://c/"), Row("http://d/"), Row("http://a/"), Row("http://e/")};
  second.RecordPage(page);
  EXPECT_EQ(Urls(page), (std::vector<std::string>{"http://d/", "http://e/"}));
  EXPECT_FALSE(second.Failed());
  EXPECT_TRUE(second.TakeNotes().empty());
  // Its output failed: d and e never reached it.
  second.EndRun(StoredRunEnd::kFailed);

  StoreRecorder third(Settings(true));
  page = {Row("http://e/"), Row("http://a/"), Row("http://d/")};
  third.RecordPage(page);
  EXPECT_EQ(Urls(page), (std::vector<std::string>{"http://e/", "http://d/"}));

  StoreRecorder everything(Settings(false));
  page = {Row("http://a/"), Row("http://f/")};
  everything.RecordPage(page);
  EXPECT_EQ(page.size(), 2u) << "without --new every row is kept";
}

// The engine's links may change between searches: --new says so once, at
// the first row known only by one, and not when the links are looked up.
TEST_F(StoreRecorderTest, SaysOnceThatLinksMayChange) {
  const struct {
    const char* name;
    bool only_new;
    bool resolve;
    size_t notes;
  } cases[] = {
      {"NewWithoutResolve", true, false, 1},
      {"NewWithResolve", true, true, 0},
      {"StoreAlone", false, false, 0},
  };
  for (const auto& c : cases) {
    StoreRecorder recorder(Settings(c.only_new, c.resolve, std::string(c.name) + ".sqlite"));
    size_t notes = 0;
    for (const char* rest : {"1", "2"}) {
      std::vector<DetailedRow> page = {Row(std::string("http://e.example/link?url=a") + rest),
                                       Row(std::string("http://e.example/link?url=b") + rest)};
      recorder.RecordPage(page);
      notes += recorder.TakeNotes().size();
    }
    EXPECT_EQ(notes, c.notes) << c.name;
  }
}

}  // namespace
}  // namespace jichuan
