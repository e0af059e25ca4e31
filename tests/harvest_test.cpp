#include "cli/harvest.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fetch/fetch_failure.h"
#include "fetch/web_client.h"
#include "search/code_page.h"

namespace jichuan {
namespace {

const ByteText kPrefix("http://engine/s?wd=");

// A result page with `rows` blocks whose links name the page's address.
ByteText ResultPage(const std::string& address, int rows) {
  std::string page = "<html>";
  for (int i = 1; i <= rows; ++i) {
    page += "<h3 class=\"t\"><a href=\"" + address + "#" + std::to_string(i) + "\">r" +
            std::to_string(i) + "</a></h3>";
  }
  return ByteText(page + "</html>");
}

// An engine whose answers are given per address: a number of rows, or a failure.
struct FakeEngine {
  std::map<std::string, int> rows;
  std::map<std::string, std::function<void()>> failures;
  std::vector<std::string> asked;

  FetchPageFunction Fetch() {
    return [this](const ByteText& address) {
      asked.push_back(address.Bytes());
      if (auto failure = failures.find(address.Bytes()); failure != failures.end()) {
        failure->second();
      }
      const auto found = rows.find(address.Bytes());
      return ResultPage(address.Bytes(), found == rows.end() ? 0 : found->second);
    };
  }
};

struct Reported {
  std::string keyword;
  std::string message;
  bool blocked;
};

class RecordingReport : public HarvestReport {
 public:
  void SearchFailed(const std::string& keyword_utf8, const Failure& failure,
                    const std::optional<VerificationMark>& mark) override {
    failures.push_back({keyword_utf8, failure.Message().Bytes(), mark.has_value()});
  }
  void PageDone(size_t index, size_t count, const std::string& keyword_utf8, int32_t page,
                size_t rows_so_far) override {
    pages.push_back(std::to_string(index) + "/" + std::to_string(count) + " " + keyword_utf8 +
                    " p" + std::to_string(page) + " " + std::to_string(rows_so_far));
  }

  std::vector<Reported> failures;
  std::vector<std::string> pages;
};

std::string Describe(const DetailedRow& row) {
  return row.keyword.Bytes() + " p" + std::to_string(row.page) + " r" + std::to_string(row.rank) +
         " " + row.url.Bytes();
}

std::vector<std::string> Described(const HarvestOutcome& outcome) {
  std::vector<std::string> rows;
  for (const DetailedRow& row : outcome.rows) rows.push_back(Describe(row));
  return rows;
}

TEST(HarvestTest, PagesAskedByNumberUntilOneHasNoRows) {
  FakeEngine engine;
  engine.rows = {{"http://engine/s?wd=kw&pn=0", 2}, {"http://engine/s?wd=kw&pn=10", 1}};
  RecordingReport report;
  const HarvestOutcome outcome =
      Harvest({{"kw"}, 5, true, kPrefix}, engine.Fetch(), nullptr, report);
  EXPECT_EQ(engine.asked,
            (std::vector<std::string>{"http://engine/s?wd=kw&pn=0", "http://engine/s?wd=kw&pn=10",
                                      "http://engine/s?wd=kw&pn=20"}));
  EXPECT_EQ(Described(outcome),
            (std::vector<std::string>{"kw p1 r1 http://engine/s?wd=kw&pn=0#1",
                                      "kw p1 r2 http://engine/s?wd=kw&pn=0#2",
                                      "kw p2 r1 http://engine/s?wd=kw&pn=10#1"}));
  EXPECT_EQ(outcome.end, HarvestEnd::kAllDone);
  EXPECT_EQ(report.pages, (std::vector<std::string>{"1/1 kw p1 2", "1/1 kw p2 3"}));
}

TEST(HarvestTest, WithoutPageNumbersTheAddressIsTheWindows) {
  FakeEngine engine;
  engine.rows = {{"http://engine/s?wd=%28a%20b%29", 1}};
  RecordingReport report;
  const HarvestOutcome outcome =
      Harvest({{" (a b) ", "\t"}, 1, false, kPrefix}, engine.Fetch(), nullptr, report);
  // The blank keyword asks nothing.
  EXPECT_EQ(engine.asked, (std::vector<std::string>{"http://engine/s?wd=%28a%20b%29"}));
  ASSERT_EQ(outcome.rows.size(), 1u);
  EXPECT_EQ(outcome.rows[0].keyword, ByteText(" (a b) "));
  EXPECT_EQ(outcome.end, HarvestEnd::kAllDone);
}

TEST(HarvestTest, KeywordsGoOutInGbk) {
  FakeEngine engine;
  RecordingReport report;
  Harvest({{"霁川"}, 1, false, kPrefix}, engine.Fetch(), nullptr, report);
  EXPECT_EQ(engine.asked, (std::vector<std::string>{"http://engine/s?wd=" + Utf8ToGbk("霁川")}));
}

TEST(HarvestTest, PauseFallsBetweenAnyTwoRequests) {
  FakeEngine engine;
  engine.rows = {{"http://engine/s?wd=a&pn=0", 1}, {"http://engine/s?wd=b&pn=0", 1}};
  RecordingReport report;
  std::vector<size_t> pauses_at;
  Harvest(
      {{"a", "b"}, 3, true, kPrefix}, engine.Fetch(),
      [&] { pauses_at.push_back(engine.asked.size()); }, report);
  // a p1, a p2 (empty, ends a), b p1, b p2 (empty): a pause before each but the first.
  EXPECT_EQ(engine.asked.size(), 4u);
  EXPECT_EQ(pauses_at, (std::vector<size_t>{1, 2, 3}));
}

TEST(HarvestTest, FailedKeywordIsReportedAndTheRunGoesOn) {
  FakeEngine engine;
  engine.rows = {{"http://engine/s?wd=a&pn=0", 1},
                 {"http://engine/s?wd=b&pn=0", 2},
                 {"http://engine/s?wd=c&pn=0", 1}};
  engine.failures["http://engine/s?wd=b&pn=10"] = [] {
    throw ReplyFailure(404, ByteText("404 Not Found"));
  };
  RecordingReport report;
  const HarvestOutcome outcome =
      Harvest({{"a", "b", "c"}, 2, true, kPrefix}, engine.Fetch(), nullptr, report);
  ASSERT_EQ(report.failures.size(), 1u);
  EXPECT_EQ(report.failures[0].keyword, "b");
  EXPECT_EQ(report.failures[0].message, "404 Not Found");
  EXPECT_FALSE(report.failures[0].blocked);
  // b's first page stays; c is still searched.
  EXPECT_EQ(Described(outcome),
            (std::vector<std::string>{
                "a p1 r1 http://engine/s?wd=a&pn=0#1", "b p1 r1 http://engine/s?wd=b&pn=0#1",
                "b p1 r2 http://engine/s?wd=b&pn=0#2", "c p1 r1 http://engine/s?wd=c&pn=0#1"}));
  EXPECT_EQ(outcome.end, HarvestEnd::kSomeFailed);
}

TEST(HarvestTest, VerificationAnswerStopsTheRun) {
  FakeEngine engine;
  engine.rows = {{"http://engine/s?wd=a", 1}};
  engine.failures["http://engine/s?wd=c"] = [] { throw SocketFailure(10061); };
  engine.failures["http://engine/s?wd=b"] = [] {
    const ByteText location("https://wappass.baidu.com/static/captcha/x");
    throw VerificationRedirectFailure(302, ByteText("302 Found"),
                                      *FindVerificationRedirect(location));
  };
  RecordingReport report;
  const HarvestOutcome outcome =
      Harvest({{"a", "b", "c"}, 1, false, kPrefix}, engine.Fetch(), nullptr, report);
  EXPECT_EQ(engine.asked.size(), 2u);
  ASSERT_EQ(report.failures.size(), 1u);
  EXPECT_EQ(report.failures[0].keyword, "b");
  EXPECT_TRUE(report.failures[0].blocked);
  EXPECT_EQ(outcome.rows.size(), 1u);
  EXPECT_EQ(outcome.end, HarvestEnd::kBlocked);
}

TEST(HarvestTest, VerificationMarkOfTellsTheBlockingKinds) {
  const VerificationMark mark{"page title", ByteText("x")};
  EXPECT_EQ(VerificationMarkOf(VerificationPageFailure(mark)), mark);
  EXPECT_EQ(VerificationMarkOf(VerificationRedirectFailure(302, ByteText("302 Found"), mark)),
            mark);
  EXPECT_EQ(VerificationMarkOf(ReplyFailure(302, ByteText("302 Found"))), std::nullopt);
}

}  // namespace
}  // namespace jichuan
