/*
 * Runs Harvest against an in-memory engine and checks which addresses it asks for, which rows it
 * hands on, how it ends and at which keyword. A plan goes in with a fetch function from
 * FakeEngine, which writes down the address and answers with a made page or a thrown failure. The
 * scanned pages reach RecordingReport, which turns them into strings the tests compare. The report
 * also steers the run: by counting pages it can stop the gate, drop a page or answer with a
 * verification mark. The engine, gate and report must outlive the Harvest call.
 */
#include "cli/run/harvest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "fetch/fetch_failure.h"
#include "fetch/web/web_client.h"
#include "search/code_page.h"

namespace jichuan {
namespace {

const ByteText kPrefix("http://engine/s?wd=");

// A result page with `rows` blocks whose links name the page's address.
ByteText ResultPage(const std::string& address, int rows) {
  // The row number after '#' makes each link unique and shows its page: row 2 of the page at pn=0
  // links to that address plus "#2". With rows at 0 the page has no result block, which ends a
  // keyword's paging.
  std::string page = "<html>";
  for (int i = 1; i <= rows; ++i) {
    page += "<h3 class=\"t\"><a href=\"" + address + "#" + std::to_string(i) + "\">r" +
            std::to_string(i) + "</a></h3>";
  }
  return ByteText(page + "</html>");
}

// An engine whose answers are given per address: a number of rows, or a failure.
struct FakeEngine {
  // An address missing here gets a page without rows, not an error, so a test lists just the pages
  // that have results.
  std::map<std::string, int> rows;
  // Each function is meant to throw; if one returned, the fetch would go on and answer with a
  // page.
  std::map<std::string, std::function<void()>> failures;
  std::vector<std::string> asked;

  FetchPageFunction Fetch() {
    // Captures this, so the engine must stay alive and in place while the function is in use.
    return [this](const ByteText& address) {
      // Written down before a failure can be thrown, so failed requests count as asked too.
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

// Keeps what the run hands on and which keywords ended; can stop the gate,
// drop a page or answer a verification mark after a given number of pages,
// as a link lookup or the user would.
class RecordingReport : public HarvestReport {
 public:
  void SearchFailed(const std::string& keyword_utf8, const Failure& failure,
                    const std::optional<VerificationMark>& mark) override {
    failures.push_back({keyword_utf8, failure.Message().Bytes(), mark.has_value()});
  }
  // The page is recorded before the thresholds are compared, so pages.size() is the one-based
  // number of this call and a threshold of 0 never matches. Rows are kept even if the answer then
  // drops the page.
  PageFate PageScanned(const ScannedPage& page, std::vector<DetailedRow>& page_rows) override {
    // "1/1 kw p2 3" is page 2 of the only keyword, with 3 rows so far: 2 from page 1 and 1 from
    // page 2.
    pages.push_back(std::to_string(page.index + 1) + "/" + std::to_string(page.count) + " " +
                    page.keyword_utf8 + " p" + std::to_string(page.page) + " " +
                    std::to_string(page.rows_so_far));
    for (const DetailedRow& row : page_rows) {
      rows.push_back(row.keyword.Bytes() + " p" + std::to_string(row.page) + " r" +
                     std::to_string(row.rank) + " " + row.url.Bytes());
    }
    // Stopping comes before the answer is chosen, so one page can both stop the gate and be
    // dropped.
    if (pages.size() == stop_gate_after && gate) gate->Stop();
    if (pages.size() == block_after) {
      return {.whole = false, .mark = VerificationMark{"Location", ByteText("x")}};
    }
    return {.whole = pages.size() != drop_after, .mark = std::nullopt};
  }
  void KeywordEnded(size_t index) override { ended.push_back(index); }

  std::vector<Reported> failures;
  std::vector<std::string> pages;
  std::vector<std::string> rows;
  std::vector<size_t> ended;
  // Not owned. RunPlan points it at its local gate, so it is valid only during that run.
  EngineGate* gate = nullptr;
  size_t stop_gate_after = 0;
  size_t drop_after = 0;
  size_t block_after = 0;
};

HarvestOutcome RunPlan(const HarvestPlan& plan, FakeEngine& engine, RecordingReport& report) {
  EngineGate gate(std::chrono::milliseconds(0), 1);
  // Set before the run starts, as the first page may already have to stop the gate.
  report.gate = &gate;
  return Harvest(plan, engine.Fetch(), gate, report);
}

// Five pages are allowed, but the third, pn=20, has no rows and ends the keyword after 3 requests.
// The empty page is not handed on, so report.pages has 2 entries.
TEST(HarvestTest, PagesAskedByNumberUntilOneHasNoRows) {
  FakeEngine engine;
  engine.rows = {{"http://engine/s?wd=kw&pn=0", 2}, {"http://engine/s?wd=kw&pn=10", 1}};
  RecordingReport report;
  const HarvestOutcome outcome = RunPlan({{"kw"}, 5, true, kPrefix}, engine, report);
  EXPECT_EQ(engine.asked,
            (std::vector<std::string>{"http://engine/s?wd=kw&pn=0", "http://engine/s?wd=kw&pn=10",
                                      "http://engine/s?wd=kw&pn=20"}));
  EXPECT_EQ(report.rows, (std::vector<std::string>{"kw p1 r1 http://engine/s?wd=kw&pn=0#1",
                                                   "kw p1 r2 http://engine/s?wd=kw&pn=0#2",
                                                   "kw p2 r1 http://engine/s?wd=kw&pn=10#1"}));
  EXPECT_EQ(outcome.end, HarvestEnd::kAllDone);
  // Equals the number of keywords once the run has passed them all.
  EXPECT_EQ(outcome.stopped_at, 1u);
  EXPECT_EQ(outcome.rows, 3u);
  EXPECT_EQ(report.pages, (std::vector<std::string>{"1/1 kw p1 2", "1/1 kw p2 3"}));
}

TEST(HarvestTest, WithoutPageNumbersTheAddressIsTheWindows) {
  FakeEngine engine;
  engine.rows = {{"http://engine/s?wd=%28a%20b%29", 1}};
  RecordingReport report;
  const HarvestOutcome outcome = RunPlan({{" (a b) ", "\t"}, 1, false, kPrefix}, engine, report);
  // The blank keyword asks nothing.
  EXPECT_EQ(engine.asked, (std::vector<std::string>{"http://engine/s?wd=%28a%20b%29"}));
  // The outer blanks are trimmed for the address only; the row carries the keyword as given, hence
  // the two blanks before p1.
  EXPECT_EQ(report.rows,
            (std::vector<std::string>{" (a b)  p1 r1 http://engine/s?wd=%28a%20b%29#1"}));
  EXPECT_EQ(outcome.end, HarvestEnd::kAllDone);
}

TEST(HarvestTest, KeywordsGoOutInGbk) {
  FakeEngine engine;
  RecordingReport report;
  RunPlan({{"霁川"}, 1, false, kPrefix}, engine, report);
  EXPECT_EQ(engine.asked, (std::vector<std::string>{"http://engine/s?wd=" + Utf8ToGbk("霁川")}));
}

TEST(HarvestTest, FailedKeywordIsReportedAndTheRunGoesOn) {
  FakeEngine engine;
  engine.rows = {{"http://engine/s?wd=a&pn=0", 1},
                 {"http://engine/s?wd=b&pn=0", 2},
                 {"http://engine/s?wd=c&pn=0", 1}};
  // b's first page succeeds and its second fails, so the failure falls in the middle of a keyword.
  engine.failures["http://engine/s?wd=b&pn=10"] = [] {
    throw ReplyFailure(404, ByteText("404 Not Found"));
  };
  RecordingReport report;
  const HarvestOutcome outcome = RunPlan({{"a", "b", "c"}, 2, true, kPrefix}, engine, report);
  ASSERT_EQ(report.failures.size(), 1u);
  EXPECT_EQ(report.failures[0].keyword, "b");
  EXPECT_EQ(report.failures[0].message, "404 Not Found");
  EXPECT_FALSE(report.failures[0].blocked);
  // b's first page stays; c is still searched.
  EXPECT_EQ(report.rows,
            (std::vector<std::string>{
                "a p1 r1 http://engine/s?wd=a&pn=0#1", "b p1 r1 http://engine/s?wd=b&pn=0#1",
                "b p1 r2 http://engine/s?wd=b&pn=0#2", "c p1 r1 http://engine/s?wd=c&pn=0#1"}));
  EXPECT_EQ(outcome.end, HarvestEnd::kSomeFailed);
  EXPECT_EQ(outcome.stopped_at, 3u);
  // A keyword that failed still counts as ended, unlike one that was blocked or interrupted.
  EXPECT_EQ(report.ended, (std::vector<size_t>{0, 1, 2}));
}

TEST(HarvestTest, VerificationAnswerStopsTheRunAndTheGate) {
  FakeEngine engine;
  engine.rows = {{"http://engine/s?wd=a", 1}};
  // c must never be asked; if it were, this would show up as a second failure.
  engine.failures["http://engine/s?wd=c"] = [] { throw SocketFailure(10061); };
  engine.failures["http://engine/s?wd=b"] = [] {
    const ByteText location("https://wappass.baidu.com/static/captcha/x");
    throw VerificationRedirectFailure(302, ByteText("302 Found"),
                                      *FindVerificationRedirect(location));
  };
  RecordingReport report;
  // Made here and not by RunPlan, because the test asks afterwards whether the run stopped it.
  EngineGate gate(std::chrono::milliseconds(0), 1);
  const HarvestOutcome outcome =
      Harvest({{"a", "b", "c"}, 1, false, kPrefix}, engine.Fetch(), gate, report);
  EXPECT_EQ(engine.asked.size(), 2u);
  ASSERT_EQ(report.failures.size(), 1u);
  EXPECT_EQ(report.failures[0].keyword, "b");
  EXPECT_TRUE(report.failures[0].blocked);
  EXPECT_EQ(report.rows.size(), 1u);
  EXPECT_EQ(outcome.end, HarvestEnd::kBlocked);
  EXPECT_EQ(outcome.stopped_at, 1u);
  EXPECT_EQ(report.ended, std::vector<size_t>{0});
  EXPECT_TRUE(gate.Stopped());
}

// A verification answer met while looking up a page's targets ends the run
// at that keyword, its page dropped.
TEST(HarvestTest, VerificationMetByThePagesLookupsStopsTheRun) {
  FakeEngine engine;
  engine.rows = {{"http://engine/s?wd=a&pn=0", 1},
                 {"http://engine/s?wd=a&pn=10", 1},
                 {"http://engine/s?wd=b&pn=0", 1}};
  RecordingReport report;
  report.block_after = 2;
  const HarvestOutcome outcome = RunPlan({{"a", "b"}, 3, true, kPrefix}, engine, report);
  EXPECT_EQ(engine.asked.size(), 2u);
  // Includes the dropped page's row, since the report records before it answers. The drop shows in
  // stopped_at and ended instead.
  EXPECT_EQ(report.rows.size(), 2u);
  EXPECT_EQ(outcome.end, HarvestEnd::kBlocked);
  EXPECT_EQ(outcome.stopped_at, 0u);
  EXPECT_TRUE(report.ended.empty());
}

struct InterruptCase {
  std::string name;
  // Counted across keywords. Each page handed on has one row, so this is also the expected number
  // of rows.
  size_t stop_after_pages;
  // The page handed on last is dropped, as one whose lookups were stopped.
  bool dropped;
  // Counts empty pages too: when 3 pages are handed on, a's empty second page is the fourth
  // request.
  size_t asked;
  // Index of the first keyword not taken whole, and so also the number of keywords that ended.
  size_t stopped_at;
};

// GoogleTest finds this by argument lookup and prints the name in place of the struct's bytes.
void PrintTo(const InterruptCase& c, std::ostream* os) { *os << c.name; }

class HarvestInterruptTest : public testing::TestWithParam<InterruptCase> {};

// The gate stopped from outside: no further request, the page under way is
// handed on, and the run names the first keyword whose pages were not all
// taken whole.
TEST_P(HarvestInterruptTest, StoppedGateEndsTheRunWhereItStands) {
  FakeEngine engine;
  engine.rows = {{"http://engine/s?wd=a&pn=0", 1},
                 {"http://engine/s?wd=b&pn=0", 1},
                 {"http://engine/s?wd=b&pn=10", 1}};
  RecordingReport report;
  report.stop_gate_after = GetParam().stop_after_pages;
  if (GetParam().dropped) report.drop_after = GetParam().stop_after_pages;
  const HarvestOutcome outcome = RunPlan({{"a", "b", "c"}, 2, true, kPrefix}, engine, report);
  EXPECT_EQ(engine.asked.size(), GetParam().asked);
  EXPECT_EQ(report.rows.size(), GetParam().stop_after_pages);
  EXPECT_TRUE(report.failures.empty());
  EXPECT_EQ(outcome.end, HarvestEnd::kInterrupted);
  EXPECT_EQ(outcome.stopped_at, GetParam().stopped_at);
  EXPECT_EQ(report.ended.size(), GetParam().stopped_at);
}

INSTANTIATE_TEST_SUITE_P(Moments, HarvestInterruptTest,
                         testing::Values(
                             // a's page 1 handed on; its page 2 is never asked.
                             InterruptCase{"AfterTheFirstPage", 1, false, 1, 0},
                             // b's last page taken whole: b is searched, c never asked.
                             InterruptCase{"AfterTheLastPageOfAKeyword", 3, false, 4, 2},
                             // b's last page dropped: b is not searched.
                             InterruptCase{"LastPageOfAKeywordDropped", 3, true, 4, 1}),
                         [](const testing::TestParamInfo<InterruptCase>& info) {
                           // Becomes part of the test's name, so it must be unique and hold no
                           // blanks or punctuation.
                           return info.param.name;
                         });

TEST(HarvestTest, VerificationMarkOfTellsTheBlockingKinds) {
  const VerificationMark mark{"page title", ByteText("x")};
  EXPECT_EQ(VerificationMarkOf(VerificationPageFailure(mark)), mark);
  EXPECT_EQ(VerificationMarkOf(VerificationRedirectFailure(302, ByteText("302 Found"), mark)),
            mark);
  // A 302 alone is no sign of blocking; only the failures that carry a mark give one back.
  EXPECT_EQ(VerificationMarkOf(ReplyFailure(302, ByteText("302 Found"))), std::nullopt);
}

}  // namespace
}  // namespace jichuan
