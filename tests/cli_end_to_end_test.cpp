// Runs the built jichuan-search as a script would and checks what it writes
// and how it exits.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "search/code_page.h"
#include "tests/loopback_port.h"
#include "tests/nginx_server.h"
#include "tests/program_run.h"
#include "tests/test_folder.h"

namespace jichuan {
namespace {

namespace fs = std::filesystem;
using jichuan::test_support::HeldLoopbackPort;
using jichuan::test_support::NginxServer;
using jichuan::test_support::ProcessResult;
using jichuan::test_support::ReadWholeFile;
using jichuan::test_support::TestFolder;

// Found through the source folder given at build time. The tests only read or copy this file, so
// they can share it.
const fs::path kSamplePage = fs::path(JICHUAN_SOURCE_DIR) / "samples" / "sample-page.html";

// A scratch folder per test, removed afterwards.
class CliEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = TestFolder("cli_e2e_"); }
  void TearDown() override { fs::remove_all(dir_); }

  // Runs jichuan-search with `args`, feeding `input` on standard input.
  ProcessResult Run(const std::vector<std::string>& args, const std::string& input = "") {
    return test_support::RunIn(dir_, JICHUAN_SEARCH_BINARY, args, input);
  }

  // Set in SetUp, so a derived fixture with its own SetUp has to call this one before it uses the
  // folder or Run.
  fs::path dir_;
};

// What the sample page gives: three rows; the emoji has no GBK form and the
// character reference in the first link stays as written.
const std::string kSampleTsv =
    "霁川商业情报搜集系统 - 官方网站\thttp://www.example.com/jichuan?from=search&amp;id=1\n"
    "西昌卫星发射成功 ? 最新报道\thttp://news.example.net/2026/12/xichang.html\n"
    "情报, intelligence - 百科\thttp://www.example.org/wiki/%E6%83%85%E6%8A%A5\n";

// One run of the program: `options` are added after the page arguments, and `expected` is compared
// byte for byte, line ends included. `name` becomes part of the test's name, so it must be unique
// in its suite and hold no blanks or punctuation.
struct FormatCase {
  std::string name;
  std::vector<std::string> options;
  std::string expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FormatCase. Without it a failure would show the parameter as raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

// The first base gives Run and the scratch folder, the second gives GetParam.
class CliSamplePageTest : public CliEndToEndTest,
                          public ::testing::WithParamInterface<FormatCase> {};

TEST_P(CliSamplePageTest, WritesTheSamplePageRows) {
  std::vector<std::string> args = {"--page", kSamplePage.string()};
  args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
  ProcessResult result = Run(args);
  EXPECT_EQ(result.status, 0) << result.err;
  // Standard error stays empty even though the emoji in the second title is lost: the '?' put in
  // its place is not reported.
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, GetParam().expected);
}

// -o puts on the file exactly what standard output would get, and nothing on
// standard output; an older, longer file of that name is replaced whole.
TEST_P(CliSamplePageTest, WritesTheSameRowsToTheOutputFile) {
  const fs::path rows = dir_ / "rows";
  // 4096 bytes are more than any text expected in this suite, so a file written over without being
  // cut would still end in x's and fail the comparison. The unnamed stream closes at the end of
  // this statement, which puts the bytes on the file before the program starts.
  std::ofstream(rows, std::ios::binary) << std::string(4096, 'x');
  std::vector<std::string> args = {"--page", kSamplePage.string(), "-o", rows.string()};
  args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
  ProcessResult result = Run(args);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(ReadWholeFile(rows), GetParam().expected);
}

// The cases show where the formats part. --encoding gbk changes the bytes of the TSV, but JSON and
// JSON Lines stay UTF-8 under the same option. CSV ends its lines with \r\n and quotes only the
// third title, the one with a comma in it. Options are given both as two arguments and joined with
// '='.
INSTANTIATE_TEST_SUITE_P(
    Formats, CliSamplePageTest,
    ::testing::Values(
        FormatCase{"TsvByDefault", {}, kSampleTsv},
        FormatCase{"TsvAsHeldInGbk", {"--encoding", "gbk"}, Utf8ToGbk(kSampleTsv)},
        FormatCase{
            "Csv",
            {"--format", "csv"},
            "title,url\r\n"
            "霁川商业情报搜集系统 - "
            "官方网站,http://www.example.com/jichuan?from=search&amp;id=1\r\n"
            "西昌卫星发射成功 ? 最新报道,http://news.example.net/2026/12/xichang.html\r\n"
            "\"情报, intelligence - 百科\",http://www.example.org/wiki/%E6%83%85%E6%8A%A5\r\n"},
        FormatCase{"Json",
                   {"--format=json", "--encoding=gbk"},
                   "[\n"
                   "  {\"title\": \"霁川商业情报搜集系统 - 官方网站\", "
                   "\"url\": \"http://www.example.com/jichuan?from=search&amp;id=1\"},\n"
                   "  {\"title\": \"西昌卫星发射成功 ? 最新报道\", "
                   "\"url\": \"http://news.example.net/2026/12/xichang.html\"},\n"
                   "  {\"title\": \"情报, intelligence - 百科\", "
                   "\"url\": \"http://www.example.org/wiki/%E6%83%85%E6%8A%A5\"}\n"
                   "]\n"},
        FormatCase{"JsonLines",
                   {"--format", "jsonl", "--encoding", "gbk"},
                   "{\"title\": \"霁川商业情报搜集系统 - 官方网站\", "
                   "\"url\": \"http://www.example.com/jichuan?from=search&amp;id=1\"}\n"
                   "{\"title\": \"西昌卫星发射成功 ? 最新报道\", "
                   "\"url\": \"http://news.example.net/2026/12/xichang.html\"}\n"
                   "{\"title\": \"情报, intelligence - 百科\", "
                   "\"url\": \"http://www.example.org/wiki/%E6%83%85%E6%8A%A5\"}\n"}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return info.param.name; });

// A page whose rows need --clean: an advertisement, a title padded over
// lines and full of references, and a heading copied inside a script string.
const std::string kMarkupPage =
    "<h3 class=\"t\"><a href=\"http://www.baidu.com/baidu.php?url=0a&amp;us=1\">"
    "独享&quot;IP&quot;</a></h3>\r\r\n"
    "<h3 class=\"t\">\r\r\n  <a href=\"https://news.example.com/s?id=1&amp;for=pc\">\r\r\n"
    "    西昌 &lt;新闻&gt;&#x1F600;\r\r\n  </a>\r\r\n</h3>\r\r\n"
    "<script>var s = \"<h3 class=\\\"t\\\"><a href=\\\"http://e.example/landing\\\">"
    "copy</a></h3>\";</script>\r\r\n";

// A suite of its own, because an instantiation runs every TEST_P of its suite: these cases added
// to CliSamplePageTest would also be run against the sample page, whose rows differ.
class CliCleanPageTest : public CliEndToEndTest,
                         public ::testing::WithParamInterface<FormatCase> {};

TEST_P(CliCleanPageTest, WritesTheChosenRowsAsAsked) {
  // "-" stands for standard input, where Run feeds the page.
  std::vector<std::string> args = {"--page", "-"};
  args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
  ProcessResult result = Run(args, kMarkupPage);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, GetParam().expected);
}

// The page has three blocks. Plain output keeps all three, the copy in the script too; TSV writes
// line ends as \r and \n and doubles a backslash, so each row stays on one line. --clean drops the
// copy, decodes references, trims titles and adds the ad column; --no-ads drops the advertisement.
// In CleanCsv the two quotes of the first title are doubled to four and enclosed in two more. In
// WithoutAdsAlone the title begins with a line end, so it gets the leading apostrophe as well as
// quotes.
INSTANTIATE_TEST_SUITE_P(
    Formats, CliCleanPageTest,
    ::testing::Values(
        FormatCase{"AsOnThePage",
                   {},
                   "独享&quot;IP&quot;\thttp://www.baidu.com/baidu.php?url=0a&amp;us=1\n"
                   "\\r\\r\\n  \\r\\r\\n    西昌 &lt;新闻&gt;&#x1F600;\\r\\r\\n  \\r\\r\\n"
                   "\thttps://news.example.com/s?id=1&amp;for=pc\n"
                   "copy\thttp://e.example/landing\\\\\n"},
        FormatCase{"CleanTsv",
                   {"--clean"},
                   "独享\"IP\"\thttp://www.baidu.com/baidu.php?url=0a&us=1\ttrue\n"
                   "西昌 <新闻>😀\thttps://news.example.com/s?id=1&for=pc\tfalse\n"},
        // GBK has no emoji: its reference stays.
        FormatCase{
            "CleanTsvInGbk",
            {"--clean", "--encoding", "gbk"},
            Utf8ToGbk("独享\"IP\"\thttp://www.baidu.com/baidu.php?url=0a&us=1\ttrue\n"
                      "西昌 <新闻>&#x1F600;\thttps://news.example.com/s?id=1&for=pc\tfalse\n")},
        FormatCase{"CleanCsv",
                   {"--clean", "-f", "csv"},
                   "title,url,ad\r\n"
                   "\"独享\"\"IP\"\"\",http://www.baidu.com/baidu.php?url=0a&us=1,true\r\n"
                   "西昌 <新闻>😀,https://news.example.com/s?id=1&for=pc,false\r\n"},
        FormatCase{"CleanJson",
                   {"--clean", "-f", "json", "--encoding", "gbk"},
                   "[\n"
                   "  {\"title\": \"独享\\\"IP\\\"\", "
                   "\"url\": \"http://www.baidu.com/baidu.php?url=0a&us=1\", \"ad\": true},\n"
                   "  {\"title\": \"西昌 <新闻>😀\", "
                   "\"url\": \"https://news.example.com/s?id=1&for=pc\", \"ad\": false}\n"
                   "]\n"},
        FormatCase{"CleanJsonLinesWithoutAds",
                   {"--clean", "--no-ads", "-f", "jsonl"},
                   "{\"title\": \"西昌 <新闻>😀\", "
                   "\"url\": \"https://news.example.com/s?id=1&for=pc\", \"ad\": false}\n"},
        // Without --clean the rows stay as on the page and no ad column is added.
        FormatCase{"WithoutAdsAlone",
                   {"--no-ads", "-f", "csv"},
                   "title,url\r\n"
                   "\"'\r\r\n  \r\r\n    西昌 &lt;新闻&gt;&#x1F600;\r\r\n  \r\r\n\","
                   "https://news.example.com/s?id=1&amp;for=pc\r\n"
                   "copy,http://e.example/landing\\\r\n"}),
    [](const ::testing::TestParamInfo<FormatCase>& info) { return info.param.name; });

// The same bytes give the same rows as when the program opens the file itself.
TEST_F(CliEndToEndTest, ScansAPageFromStandardInput) {
  ProcessResult result = Run({"--page", "-"}, ReadWholeFile(kSamplePage));
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, kSampleTsv);
}

// The name reaches the program whole (on Windows through the wide command
// line) and opens the file of that name.
TEST_F(CliEndToEndTest, ScansAPageWhoseFileNameIsChinese) {
  // The u8 literal makes the path from UTF-8 on every platform; a plain literal would be read in
  // the system's own code page on Windows. The blank in the name also checks that it arrives as
  // one argument.
  const fs::path page = dir_ / fs::path(u8"情报 页面.html");
  fs::copy_file(kSamplePage, page);
  // u8string holds char8_t, which does not convert to the std::string that Run takes, so the bytes
  // are copied one by one.
  const std::u8string name = page.u8string();
  ProcessResult result = Run({"--page", std::string(name.begin(), name.end())});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, kSampleTsv);
}

TEST_F(CliEndToEndTest, PageWithoutResultsGivesNoRows) {
  // An empty page and a heading that is no result block are both ordinary input: status 0, and
  // JSON still writes an empty array, since no text at all would not parse as JSON.
  for (const std::string& page : {std::string(), std::string("<html><h3>no block</h3></html>")}) {
    ProcessResult result = Run({"--page", "-", "--format", "json"}, page);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "[]\n");
  }
}

// A spreadsheet would calculate a cell that begins with '='. The apostrophe put before it makes
// the cell text, at the price of changing the title; --csv-raw keeps the title as scanned.
TEST_F(CliEndToEndTest, CsvGuardsAFormulaUnlessRawIsAsked) {
  const std::string page = "<h3 class=\"t\"><a href=\"http://x/\">=1+1</a></h3>";
  ProcessResult safe = Run({"--page", "-", "-f", "csv"}, page);
  EXPECT_EQ(safe.status, 0) << safe.err;
  EXPECT_EQ(safe.out, "title,url\r\n'=1+1,http://x/\r\n");
  ProcessResult raw = Run({"--page", "-", "-f", "csv", "--csv-raw"}, page);
  EXPECT_EQ(raw.status, 0) << raw.err;
  EXPECT_EQ(raw.out, "title,url\r\n=1+1,http://x/\r\n");
}

TEST_F(CliEndToEndTest, MissingPageFileIsAFailure) {
  ProcessResult result = Run({"--page", (dir_ / "absent.html").string()});
  // Status 1 is for a run that failed, as with a refused connection or a 404 below. Status 2 goes
  // with bad arguments and an --output path that cannot be written.
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("absent.html"), std::string::npos) << result.err;
}

// Every "<h3 " of a real page gives one row, and one TSV line.
TEST_F(CliEndToEndTest, ScansRealResultPages) {
  fs::path folder = JICHUAN_SERP_FIXTURES;
  // GTEST_SKIP returns from the test, so the loop below is never given a folder that does not
  // exist.
  if (!fs::is_directory(folder)) GTEST_SKIP() << "no real result pages at " << folder;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".html") continue;
    std::string page = ReadWholeFile(entry.path());
    size_t blocks = 0;
    // The search goes on one byte past each hit; starting at the hit itself would find it again
    // for ever.
    for (size_t at = page.find("<h3 "); at != std::string::npos; at = page.find("<h3 ", at + 1)) {
      ++blocks;
    }
    ProcessResult result = Run({"--page", entry.path().string()});
    EXPECT_EQ(result.status, 0) << entry.path() << result.err;
    // Counting '\n' counts rows only because TSV writes a line end inside a title as an escape:
    // ten blocks have to give ten line feeds, however their titles are broken. The cast is there
    // because std::count gives a signed number.
    EXPECT_EQ(static_cast<size_t>(std::count(result.out.begin(), result.out.end(), '\n')), blocks)
        << entry.path();
  }
}

// The page is readable, so the output path alone causes the refusal. The whole message is
// compared, with the file and the missing folder both named in it.
TEST_F(CliEndToEndTest, OutputFileInAMissingFolderIsRefused) {
  const std::string rows = (dir_ / "missing" / "rows.tsv").string();
  ProcessResult result = Run({"--page", kSamplePage.string(), "--output", rows});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "jichuan-search: cannot write the --output file " + rows +
                            ": there is no folder " + (dir_ / "missing").string() + ".\n");
}

// The file is replaced only once there are rows to put in it.
TEST_F(CliEndToEndTest, MissingPageLeavesTheOutputFileAsItWas) {
  const fs::path rows = dir_ / "rows.tsv";
  std::ofstream(rows, std::ios::binary) << "kept\n";
  // Opening the output for writing before the page is read would empty it, and a failed run would
  // then cost the rows of an earlier one.
  ProcessResult result = Run({"--page", (dir_ / "absent.html").string(), "-o", rows.string()});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(ReadWholeFile(rows), "kept\n");
}

TEST_F(CliEndToEndTest, HelpGoesToStandardOutput) {
  ProcessResult result = Run({"--help"});
  EXPECT_EQ(result.status, 0);
  // Only the start is compared, so the list of options can change without breaking this test.
  EXPECT_TRUE(result.out.starts_with("usage: jichuan-search")) << result.out;
  EXPECT_EQ(result.err, "");
}

TEST_F(CliEndToEndTest, VersionGoesToStandardOutput) {
  for (const std::string form : {"--version", "-V"}) {
    ProcessResult result = Run({form});
    EXPECT_EQ(result.status, 0) << form;
    // JICHUAN_VERSION has to be a string literal, as it is joined to its neighbours at compile
    // time.
    EXPECT_EQ(result.out, "jichuan-search " JICHUAN_VERSION "\n") << form;
    EXPECT_EQ(result.err, "") << form;
  }
}

// An engine address on a loopback port that never answers.
std::string EnginePrefix(const HeldLoopbackPort& port) {
  // Ends in `wd=` because the program puts the encoded keyword straight after the prefix.
  return "http://127.0.0.1:" + std::to_string(port.Port()) + "/s?ie=gbk&wd=";
}

TEST_F(CliEndToEndTest, RefusedSearchShowsTheErrorBoxText) {
  HeldLoopbackPort closed(/*listening=*/false);
  ProcessResult result = Run(
      {"--engine", EnginePrefix(closed), "--save-page", (dir_ / "saved.html").string(), "霁川"});
  // A failed search writes no rows and leaves no saved page. The message keeps the \r\n between
  // its two lines and ends with a full stop and a plain \n.
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "Socket Error # 10061\r\nConnection refused.\n");
  EXPECT_FALSE(fs::exists(dir_ / "saved.html"));
}

TEST_F(CliEndToEndTest, TimeoutBoundsASilentServer) {
  HeldLoopbackPort silent(/*listening=*/true);
  // The small value keeps the test short, and also shows that --timeout takes a fraction. This
  // server accepts connections without replying, so it is the time limit that ends the run.
  ProcessResult result = Run({"--engine", EnginePrefix(silent), "--timeout", "0.3", "kw"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "Socket Error # 10060\r\nConnection timed out.\n");
}

// A real server for live searches: the sample page at /s, the request target
// echoed as the body at /echo, and nginx's own 404 elsewhere.
class CliNginxTest : public CliEndToEndTest {
 protected:
  void SetUp() override {
    // Checked before anything is made. A skip returns from here and the test body does not run,
    // but TearDown still does; `dir_` is then an empty path, for which remove_all removes nothing.
    if (!NginxServer::Available()) GTEST_SKIP() << "nginx is not installed";
    CliEndToEndTest::SetUp();
    // `location =` matches the path exactly and leaves the query out, so /s gives the same page
    // for any keyword. $request_uri is the target as it was sent, before nginx decodes it, which
    // lets a test see the escapes themselves.
    nginx_ = std::make_unique<NginxServer>(
        "location = /s { default_type \"text/html; charset=utf-8\"; "
        "try_files /sample-page.html =404; }\n"
        "location = /echo { default_type text/plain; return 200 $request_uri; }");
    // try_files looks the file up at each request, so a test can write another page under this
    // name while the server runs.
    nginx_->WriteFile("sample-page.html", ReadWholeFile(kSamplePage));
  }

  // A pointer because the server can be made only after the check in SetUp. It is destroyed with
  // the fixture, after TearDown.
  std::unique_ptr<NginxServer> nginx_;
};

TEST_F(CliNginxTest, LiveSearchWritesRowsAndKeepsThePage) {
  fs::path saved = dir_ / "saved.html";
  ProcessResult result = Run({"--engine", nginx_->Address("/s?ie=gbk&wd="), "--save-page",
                              saved.string(), "--timeout", "10", "霁川"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, kSampleTsv);
  // The saved page equals the served one byte for byte: it is kept as received, not converted or
  // rebuilt from the rows.
  EXPECT_EQ(ReadWholeFile(saved), ReadWholeFile(kSamplePage));
}

// In a search an advertisement is a /baidu.php?url= link on the engine's own
// host; the same path elsewhere is an ordinary result.
TEST_F(CliNginxTest, LiveSearchCleansAndLeavesOutAds) {
  nginx_->WriteFile("sample-page.html", "<h3 class=\"t\"><a href=\"" +
                                            nginx_->Address("/baidu.php?url=0a") +
                                            "\">ad &amp; more</a></h3>\n" + kMarkupPage);
  // The expected texts are built here and not in a parameter table, because they hold the address
  // of the running server.
  const struct {
    const char* name;
    std::string option;
    std::string expected;
  } cases[] = {
      {"Clean", "--clean",
       "{\"title\": \"ad & more\", \"url\": \"" + nginx_->Address("/baidu.php?url=0a") +
           "\", \"ad\": true}\n"
           "{\"title\": \"独享\\\"IP\\\"\", "
           "\"url\": \"http://www.baidu.com/baidu.php?url=0a&us=1\", \"ad\": false}\n"
           "{\"title\": \"西昌 <新闻>😀\", "
           "\"url\": \"https://news.example.com/s?id=1&for=pc\", \"ad\": false}\n"},
      {"WithoutAds", "--no-ads",
       "{\"title\": \"独享&quot;IP&quot;\", "
       "\"url\": \"http://www.baidu.com/baidu.php?url=0a&amp;us=1\"}\n"
       "{\"title\": \"\\r\\r\\n  \\r\\r\\n    西昌 &lt;新闻&gt;&#x1F600;\\r\\r\\n  \\r\\r\\n\", "
       "\"url\": \"https://news.example.com/s?id=1&amp;for=pc\"}\n"
       "{\"title\": \"copy\", \"url\": \"http://e.example/landing\\\\\"}\n"},
  };
  for (const auto& c : cases) {
    ProcessResult result =
        Run({"--engine", nginx_->Address("/s?ie=gbk&wd="), "-f", "jsonl", c.option, "kw"});
    EXPECT_EQ(result.status, 0) << c.name << result.err;
    EXPECT_EQ(result.out, c.expected) << c.name;
  }
}

TEST_F(CliNginxTest, KeywordGoesOutAsEncodedGbk) {
  fs::path saved = dir_ / "saved.txt";
  // The words are joined with one blank each and then trimmed, giving `霁川 a+b  (x) €`. The blank
  // that ends the first word stays beside the joining one, hence %20%20 before the bracket. Bytes
  // of 80 and above go out unescaped.
  ProcessResult result = Run({"--engine", nginx_->Address("/echo?wd="), "--save-page",
                              saved.string(), " 霁川 a+b ", "(x)", "€"});
  EXPECT_EQ(result.status, 0) << result.err;
  // The echoed text has no result block, so the search succeeds with no rows.
  EXPECT_EQ(result.out, "");
  // Trimmed as a whole, blanks and reserved bytes escaped, the euro sign as GBK's one byte 80.
  EXPECT_EQ(ReadWholeFile(saved), "/echo?wd=\xF6\xAB\xB4\xA8%20a%2Bb%20%20%28x%29%20\x80");
}

TEST_F(CliNginxTest, ReplyFailureShowsTheReplyTextWithAFullStop) {
  fs::path saved = dir_ / "saved.html";
  ProcessResult result =
      Run({"--engine", nginx_->Address("/missing?wd="), "--save-page", saved.string(), "kw"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "404 Not Found.\n");
  // The 404 reply has a body of its own, but it is not saved as a page.
  EXPECT_FALSE(fs::exists(saved));
}

// `args` is the whole command line after the program's name.
struct UsageErrorCase {
  std::string name;
  std::vector<std::string> args;
};

class CliUsageErrorTest : public CliEndToEndTest,
                          public ::testing::WithParamInterface<UsageErrorCase> {};

TEST_P(CliUsageErrorTest, OneLineOfUsageAndStatusTwo) {
  ProcessResult result = Run(GetParam().args);
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(result.err.starts_with("jichuan-search: ")) << result.err;
  EXPECT_NE(result.err.find("usage: jichuan-search"), std::string::npos) << result.err;
  // The first line feed must be the last byte, which allows exactly one line. For empty text both
  // sides would be npos and equal, so this check relies on the ones above to rule that out.
  EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
}

// The unknown format and the unknown option come with a keyword, so the missing-words error cannot
// be what stops them. The last two cases do give words, but none with anything left after
// trimming, and they end like a call without arguments.
INSTANTIATE_TEST_SUITE_P(Arguments, CliUsageErrorTest,
                         ::testing::Values(UsageErrorCase{"NoArguments", {}},
                                           UsageErrorCase{"UnknownFormat",
                                                          {"--format", "xml", "kw"}},
                                           UsageErrorCase{"UnknownOption", {"--bogus", "kw"}},
                                           UsageErrorCase{"PageWithoutPath", {"--page"}},
                                           // Blank once trimmed: the run does nothing.
                                           UsageErrorCase{"BlankWords", {" ", "\t"}},
                                           UsageErrorCase{"EmptyWords", {"", ""}}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace jichuan
