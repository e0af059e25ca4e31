#include "search/search_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "search/failure.h"
#include "search/verification_marks.h"

namespace jichuan {
namespace {

// --- Keyword encoding ---

struct EncodingCase {
  // Becomes part of the test's name, so it must be unique in the suite and hold only characters
  // GoogleTest accepts there.
  const char* name;
  // A std::string, not a C string, so that a case can hold a zero byte.
  std::string keyword;
  std::string encoded;
};

class EncodeKeywordTest : public testing::TestWithParam<EncodingCase> {};

TEST_P(EncodeKeywordTest, EscapesReservedAndControlBytesOnly) {
  EXPECT_EQ(EncodeKeyword(ByteText(GetParam().keyword)).Bytes(), GetParam().encoded);
}

// Encoding goes byte by byte, blind to GBK pairs: in 0x81 0x40 the second byte equals "@", so it
// alone becomes "%40" while 0x81 passes raw. The zero-byte case gives its length, 3, since
// construction from the bare literal would stop after "a".
INSTANTIATE_TEST_SUITE_P(
    Keywords, EncodeKeywordTest,
    testing::Values(EncodingCase{"Empty", "", ""}, EncodingCase{"Space", "a b", "a%20b"},
                    EncodingCase{"Plus", "a+b", "a%2Bb"}, EncodingCase{"Percent", "100%", "100%25"},
                    EncodingCase{"Parentheses", "(x)", "%28x%29"},
                    EncodingCase{"AllEighteenInOrder", " +&#/<>[]{}()*%$@^",
                                 "%20%2B%26%23%2F%3C%3E%5B%5D%7B%7D%28%29%2A%25%24%40%5E"},
                    EncodingCase{"OtherPunctuationPasses", "=?,\"!'-._~:;|\\`",
                                 "=?,\"!'-._~:;|\\`"},
                    EncodingCase{"LettersAndDigitsPass", "Ab9", "Ab9"},
                    EncodingCase{"GbkGoesRaw", "\xD6\xD0\xCE\xC4", "\xD6\xD0\xCE\xC4"},
                    EncodingCase{"TrailByteEscapedAlone", "\x81\x40", "\x81%40"},
                    EncodingCase{"HighBytesPass", "\x80\xFF", "\x80\xFF"},
                    EncodingCase{"TabCrLf", "a\tb\r\nc", "a%09b%0D%0Ac"},
                    EncodingCase{"DeleteAndUnitSeparator", "\x7F\x1F", "%7F%1F"},
                    EncodingCase{"ZeroByte", std::string("a\0b", 3), "a%00b"}),
    [](const testing::TestParamInfo<EncodingCase>& info) { return std::string(info.param.name); });

// The prefix ends in "wd=", so the encoded keyword can follow directly. "ie=gbk" agrees with the
// encoder, which lets GBK bytes through raw.
TEST(SearchAddressPrefix, IsTheBaiduQueryInGbk) {
  EXPECT_EQ(SearchAddressPrefix().Bytes(), "http://www.baidu.com/s?ie=gbk&wd=");
}

// --- The run ---

// A window stand-in that records every call in order.
class RecordingView : public SearchView {
 public:
  // Needs at least one entry: ReadKeyword() subtracts one from the size, which would wrap around
  // for an empty list.
  explicit RecordingView(std::vector<std::string> keyword_reads)
      : keyword_reads_(std::move(keyword_reads)) {}

  ByteText ReadKeyword() override {
    log.push_back("read");
    // Call n gets entry n, and the last entry repeats from then on: {"first", " second "} gives
    // "first", " second ", " second ". A single entry therefore serves both reads of a run, and
    // those of a second run too.
    const size_t read = std::min(reads_++, keyword_reads_.size() - 1);
    return ByteText(keyword_reads_[read]);
  }
  void RemoveAllRows() override {
    log.push_back("remove");
    rows.clear();
  }
  void AppendRow(const ByteText& title, const ByteText& url) override {
    log.push_back("row");
    // Raw bytes, so expected titles are written in the encoding the view is handed, not the
    // page's.
    rows.push_back(title.Bytes() + "|" + url.Bytes());
  }

  std::vector<std::string> log;
  // Public so that a test can put in rows as if left by an earlier run and see whether they are
  // removed.
  std::vector<std::string> rows;

 private:
  std::vector<std::string> keyword_reads_;
  size_t reads_ = 0;
};

// Two results in UTF-8, as the server sends them.
const std::string kPage =
    "<html><h3 class=\"t\"><a href=\"http://r/1\">\xE4\xB8\xAD\xE6\x96\x87</a></h3>"
    "<h3 class=\"t\"><a href=\"http://r/2\">two</a></h3></html>";

// A fetch stand-in that records its addresses into the view's log.
FetchPageFunction ServePage(RecordingView& view, std::string body) {
  // The view is held by reference and must outlive the returned function; the body is copied. The
  // address is logged before the page is handed back, so "fetch" precedes any "row".
  return [&view, body](const ByteText& address) {
    view.log.push_back("fetch " + address.Bytes());
    return ByteText(body);
  };
}

// A type of its own, so that EXPECT_THROW shows this very exception came through and not some
// other Failure.
class FetchRefused : public Failure {
 public:
  FetchRefused() : Failure("refused") {}
};

// The second keyword shows that control bytes such as 0x01 count as blank along with spaces, tabs
// and line ends. The lone "read" in the log means the run stopped before touching the list or
// fetching.
TEST(RunSearch, BlankKeywordChangesNothing) {
  for (const char* blank : {"", " \t\r\n\x01"}) {
    RecordingView view({blank});
    view.rows = {"earlier|row"};
    RunSearch(view, ServePage(view, kPage));
    EXPECT_EQ(view.log, (std::vector<std::string>{"read"})) << blank;
    EXPECT_EQ(view.rows, (std::vector<std::string>{"earlier|row"}));
  }
}

// Blanks around the keyword are dropped, while the one inside is kept and sent as "%20".
TEST(RunSearch, StepsComeInOrder) {
  RecordingView view({"  a b\t"});
  view.rows = {"earlier|row"};
  RunSearch(view, ServePage(view, kPage));
  EXPECT_EQ(view.log, (std::vector<std::string>{"read", "remove", "read",
                                                "fetch http://www.baidu.com/s?ie=gbk&wd=a%20b",
                                                "row", "row"}));
  // The page's UTF-8 title E4 B8 AD E6 96 87 reaches the view as GBK D6 D0 CE C4; the ASCII title
  // is the same in both.
  EXPECT_EQ(view.rows, (std::vector<std::string>{"\xD6\xD0\xCE\xC4|http://r/1", "two|http://r/2"}));
}

// The text can change between the two reads. "first" only gets the run past the blank check; the
// address is built from " second ", trimmed.
TEST(RunSearch, SendsTheKeywordAsReadTheSecondTime) {
  RecordingView view({"first", " second "});
  RunSearch(view, ServePage(view, ""), "http://h/s?wd=");
  EXPECT_EQ(view.log,
            (std::vector<std::string>{"read", "remove", "read", "fetch http://h/s?wd=second"}));
}

TEST(RunSearch, FailedFetchLeavesTheListEmptyAndIsNotCaught) {
  RecordingView view({"ip"});
  view.rows = {"earlier|row"};
  // The return type must be spelled out: a body that only throws would be deduced as void, which
  // does not fit a function returning ByteText.
  const FetchPageFunction refuse = [](const ByteText&) -> ByteText { throw FetchRefused(); };
  EXPECT_THROW(RunSearch(view, refuse), FetchRefused);
  EXPECT_TRUE(view.rows.empty());
  // The list is emptied before the fetch, so the earlier row is gone even though nothing replaces
  // it.
  EXPECT_EQ(view.log, (std::vector<std::string>{"read", "remove", "read"}));
}

TEST(RunSearch, SecondRunRebuildsFromScratch) {
  RecordingView view({"ip"});
  RunSearch(view, ServePage(view, kPage));
  const std::vector<std::string> first_rows = view.rows;
  // Only the log is cleared; the rows stay, so a run that did not remove them would show four
  // instead of two.
  view.log.clear();
  RunSearch(view, ServePage(view, kPage));
  EXPECT_EQ(view.rows, first_rows);
  EXPECT_EQ(view.log,
            (std::vector<std::string>{"read", "remove", "read",
                                      "fetch http://www.baidu.com/s?ie=gbk&wd=ip", "row", "row"}));
}

TEST(RunSearch, PageWithoutResultsLeavesTheListEmpty) {
  for (const std::string body : {"", "<html><body>nothing</body></html>"}) {
    RecordingView view({"ip"});
    view.rows = {"earlier|row"};
    RunSearch(view, ServePage(view, body));
    EXPECT_TRUE(view.rows.empty()) << body;
  }
}

// The engine's verification page gives no rows; the run says so, after it has
// emptied the list. A result page with the same title is no such page.
TEST(RunSearch, VerificationPageIsAFailureNamingItsMark) {
  // "百度安全验证" in UTF-8.
  const std::string title =
      "<title>\xE7\x99\xBE\xE5\xBA\xA6\xE5\xAE\x89\xE5\x85\xA8\xE9\xAA\x8C\xE8\xAF\x81</title>";
  RecordingView view({"ip"});
  view.rows = {"earlier|row"};
  try {
    RunSearch(view, ServePage(view, "<html><head>" + title + "</head><body></body></html>"));
    // Does not leave the test as FAIL() would, so the checks below still run.
    ADD_FAILURE() << "no failure";
  } catch (const VerificationPageFailure& failure) {
    EXPECT_EQ(failure.Mark().kind, "page title");
  }
  EXPECT_TRUE(view.rows.empty());

  RecordingView results({"ip"});
  // Same title, but with two result blocks after it: the title alone must not make a page a
  // failure.
  RunSearch(results, ServePage(results, title + kPage));
  EXPECT_EQ(results.rows.size(), 2u);
}

// Counts rows and what they cost without holding them.
class CountingView : public SearchView {
 public:
  ByteText ReadKeyword() override { return "ip"; }
  // The cost is not reset, which holds only as long as each view serves one run.
  void RemoveAllRows() override { rows = 0; }
  void AppendRow(const ByteText& title, const ByteText& url) override {
    ++rows;
    cost += RowMemoryCost(title, url);
  }
  int64_t rows = 0;
  int64_t cost = 0;
};

// 8192 nested blocks closed by one "</h3>": a 32 KiB page whose rows (each block
// twice, as title and URL, no tags being closed) hold 4 n (n + 1) bytes of
// text, just over 256 MiB.
TEST(RunSearch, RowsPastTheBoundEndTheRunKeepingEarlierRows) {
  // 4 * 8192 * 8193 is 268,468,224 bytes, just 32,768 more than 256 MiB. The first row alone holds
  // 65,536 bytes of text, and each later one 8 bytes less.
  const int n = 8192;
  std::string page;
  for (int i = 0; i < n; ++i) page += "<h3 ";
  page += "</h3>";
  CountingView view;
  try {
    RunSearch(view, [&](const ByteText&) { return ByteText(page); });
    FAIL() << "the run held rows costing " << view.cost << " bytes";
  } catch (const OutOfMemoryFailure& failure) {
    EXPECT_EQ(failure.Message().Bytes(), "Out of memory");
  }
  // The row that would pass the bound is refused before it reaches the view, so what was appended
  // stays within it.
  EXPECT_LE(view.cost, kRowMemoryBound);
  // The next row, of 8 (n - rows) bytes of text, would pass it.
  EXPECT_GT(view.cost + kRowFixedCost + 8 * (n - view.rows), kRowMemoryBound);
  EXPECT_LT(view.rows, n);
}

// Empty rows are not free: a page of unclosed "<h3 " gives one empty row per
// four bytes, each costing the fixed charge.
struct BoundCase {
  const char* name;
  int64_t bound;
  int64_t rows;  // appended before the run ends
  bool ends_out_of_memory;
};

class RowMemoryBoundTest : public testing::TestWithParam<BoundCase> {};

TEST_P(RowMemoryBoundTest, CountsTheFixedCostOfEmptyRows) {
  std::string page;
  for (int i = 0; i < 10; ++i) page += "<h3 ";
  const BoundCase& c = GetParam();
  // The bound must hold in a whole run and when a body is scanned directly. Each way gets a fresh
  // view, so the counts do not mix.
  for (const bool through_the_run : {true, false}) {
    SCOPED_TRACE(through_the_run ? "RunSearch" : "ConvertAndScanBody");
    CountingView view;
    const auto scan = [&] {
      if (through_the_run) {
        RunSearch(
            view, [&](const ByteText&) { return ByteText(page); }, SearchAddressPrefix(), c.bound);
      } else {
        ConvertAndScanBody(ByteText(page), view, c.bound);
      }
    };
    if (c.ends_out_of_memory) {
      EXPECT_THROW(scan(), OutOfMemoryFailure);
    } else {
      EXPECT_NO_THROW(scan());
    }
    // Checked after a throw as well: rows appended before the failure remain.
    EXPECT_EQ(view.rows, c.rows);
  }
}

// A total equal to the bound still fits, so ten rows pass at 10 * kRowFixedCost. One byte less
// stops the run at the tenth row, leaving nine; a bound below one fixed charge refuses even the
// first.
INSTANTIATE_TEST_SUITE_P(
    EmptyRows, RowMemoryBoundTest,
    testing::Values(BoundCase{"AllTenFit", 10 * kRowFixedCost, 10, false},
                    BoundCase{"OneByteShortOfTen", 10 * kRowFixedCost - 1, 9, true},
                    BoundCase{"NoneFits", kRowFixedCost - 1, 0, true}),
    [](const testing::TestParamInfo<BoundCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace jichuan
