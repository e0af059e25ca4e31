// jichuan-search's runs of many searches against a real nginx: pages asked
// by number, keyword lists, the engine's verification answers, link targets,
// and the User-Agent sent.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/nginx_server.h"
#include "tests/program_run.h"
#include "tests/test_folder.h"

namespace jichuan {
namespace {

namespace fs = std::filesystem;
using test_support::Lines;
using test_support::NginxOptions;
using test_support::NginxServer;
using test_support::ProcessResult;
using test_support::ReadWholeFile;
using test_support::RunIn;
using test_support::TabFields;
using test_support::TestFolder;

void WriteWholeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// /s serves /s/WD/PN.html, or /s/WD/page.html when no pn is asked; /link
// answers as the engine's redirect links do: 302 to the target, a page whose
// script names it, or 404; or with a 302 to a relative address or to a script.
constexpr char kSite[] = R"(
  default_type "text/html; charset=utf-8";
  location = /s { try_files /s/$arg_wd/$arg_pn.html /s/$arg_wd/page.html =404; }
  location = /link {
    absolute_redirect off;
    if ($arg_url = "gone") { return 404; }
    if ($arg_url = "relative") { return 302 /landing; }
    if ($arg_url = "script") { return 302 'javascript:alert(1)'; }
    if ($arg_url = "page") {
      return 200 "<html><script>window.location.replace(\"http://target.example/by-script\")</script></html>";
    }
    return 302 http://target.example/$arg_url;
  }
  location = /blocked-302 { return 302 "https://wappass.baidu.com/static/captcha/tuxing.html?ak=1"; }
  location = /ua { return 200 "<h3 class=\"t\"><a href=\"http://x/\">$http_user_agent</a></h3>"; }
)";

const char kVerificationPage[] =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>百度安全验证</title></head>"
    "<body><div class=\"timeout hide\"><div class=\"timeout-title\">网络不给力，请稍后重试</div>"
    "</div><script src=\"https://wappass.baidu.com/static/machine/js/api/mkd.js\"></script>"
    "</body></html>";

struct Link {
  std::string title;
  std::string href;
};

std::string ResultPage(const std::vector<Link>& links) {
  std::string page = "<html><head><title>kw_百度搜索</title></head><body>\n";
  for (const Link& link : links) {
    page += "<h3 class=\"t\"><a href=\"" + link.href + "\">" + link.title + "</a></h3>\n";
  }
  return page + "</body></html>\n";
}

class CliSearchRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!NginxServer::Available()) GTEST_SKIP() << "nginx is not installed";
    dir_ = TestFolder("cli_run_");
    nginx_ = std::make_unique<NginxServer>(kSite);
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  ProcessResult Run(const std::vector<std::string>& args, const std::string& input = "") {
    return RunIn(dir_, JICHUAN_SEARCH_BINARY, args, input);
  }
  std::string Engine() const { return nginx_->Address("/s?wd="); }
  std::string LinkAddress(const std::string& url) const {
    return nginx_->Address("/link?url=" + url);
  }

  fs::path dir_;
  std::unique_ptr<NginxServer> nginx_;
};

std::string RealPage(const std::string& name) {
  const fs::path path = fs::path(JICHUAN_SERP_FIXTURES) / name;
  return fs::exists(path) ? ReadWholeFile(path) : std::string();
}

// Page 1 and 2 are real result pages; page 3 has no result block, so page 4
// is never asked (it does not exist: asking it would fail the run).
TEST_F(CliSearchRunTest, PagesAreAskedByNumberUntilOneHasNoResults) {
  const std::string first = RealPage("baidu-2018-http-ip.html");
  const std::string second = RealPage("baidu-2022-ip-tts-title.html");
  if (first.empty() || second.empty()) GTEST_SKIP() << "no real result pages";
  nginx_->WriteFile("s/ip/0.html", first);
  nginx_->WriteFile("s/ip/10.html", second);
  nginx_->WriteFile("s/ip/20.html", "<html><body>no results</body></html>");

  const ProcessResult result = Run({"--engine", Engine(), "--pages", "5", "--delay", "0", "ip"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const std::vector<std::string> lines = Lines(result.out);
  ASSERT_EQ(lines.size(), 24u) << result.out;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::vector<std::string> fields = TabFields(lines[i]);
    ASSERT_EQ(fields.size(), 4u) << lines[i];
    const size_t page = i < 10 ? 1 : 2;
    const size_t rank = i < 10 ? i + 1 : i - 9;
    EXPECT_EQ(fields[2], std::to_string(page)) << lines[i];
    EXPECT_EQ(fields[3], std::to_string(rank)) << lines[i];
  }
}

TEST_F(CliSearchRunTest, KeywordListGoesOnPastAFailedKeyword) {
  nginx_->WriteFile("s/alpha/page.html", ResultPage({{"a1", "http://a/1"}}));
  nginx_->WriteFile("s/beta/page.html", ResultPage({{"b1", "http://b/1"}, {"b2", "http://b/2"}}));
  // gamma has no page: 404.
  const std::string keywords = "# the list\nalpha\n\n  gamma \r\nbeta\n";
  for (const bool from_file : {true, false}) {
    WriteWholeFile(dir_ / "keywords.txt", keywords);
    const std::string path = from_file ? (dir_ / "keywords.txt").string() : "-";
    const ProcessResult result =
        Run({"--engine", Engine(), "--keywords", path, "--delay", "0"}, from_file ? "" : keywords);
    EXPECT_EQ(result.status, 1) << path;
    EXPECT_EQ(result.out,
              "a1\thttp://a/1\talpha\n"
              "b1\thttp://b/1\tbeta\n"
              "b2\thttp://b/2\tbeta\n")
        << path;
    EXPECT_EQ(result.err, "jichuan-search: \"gamma\": 404 Not Found.\n") << path;
  }
}

struct ResumedOutputCase {
  std::string name;
  std::string format;
  // Bytes taken off the end of the first run's file: a run killed, or ended
  // at once by a second Ctrl-C, before its closing or inside its last row.
  size_t cut = 0;
  bool row_cut = false;  // those bytes end inside a row, which is cut back
};

class CliResumedOutputTest : public CliSearchRunTest,
                             public ::testing::WithParamInterface<ResumedOutputCase> {};

// A run that stopped before beta left its rows in -o; the run that goes on
// from beta adds to them, and the file is what one whole run writes: one CSV
// header, one JSON array. A row the first run did not finish is cut off, and
// the resumed run says so; alpha's rows are then those before it.
TEST_P(CliResumedOutputTest, ResumedRunAddsToTheOutputFile) {
  nginx_->WriteFile("s/alpha/page.html", ResultPage({{"a1", "http://a/1"}, {"a2", "http://a/2"}}));
  nginx_->WriteFile("s/beta/page.html", ResultPage({{"b1", "http://b/1"}}));
  nginx_->WriteFile("s/gamma/page.html", ResultPage({{"g1", "http://g/1"}}));
  WriteWholeFile(dir_ / "first.txt", "alpha\n");
  WriteWholeFile(dir_ / "all.txt", "alpha\nbeta\ngamma\n");
  const std::string rows = (dir_ / "rows").string();
  const auto run = [&](const std::string& keywords, std::vector<std::string> more) {
    std::vector<std::string> args = {
        "--engine", Engine(),          "--delay", "0",
        "-f",       GetParam().format, "-k",      (dir_ / keywords).string()};
    args.insert(args.end(), more.begin(), more.end());
    const ProcessResult result = Run(args);
    EXPECT_EQ(result.status, 0) << result.err;
    return result;
  };
  EXPECT_EQ(run("first.txt", {"-o", rows}).out, "");
  const std::string first = ReadWholeFile(rows);
  WriteWholeFile(rows, first.substr(0, first.size() - GetParam().cut));
  const ProcessResult resumed = run("all.txt", {"--start-at", "beta", "-o", rows});
  EXPECT_EQ(resumed.out, "");
  EXPECT_EQ(resumed.err, GetParam().row_cut ? "jichuan-search: the --output file " + rows +
                                                  " ended inside a row; it was cut back to its "
                                                  "last whole row.\n"
                                            : "");
  std::string whole_run = run("all.txt", {}).out;
  if (GetParam().row_cut) {
    // a2, the second row, is gone: its line, or its JSON object and comma.
    const size_t a2 = whole_run.find("a2");
    const std::string_view joint = GetParam().format == "json" ? ",\n" : "\n";
    const size_t from = whole_run.rfind(joint, a2);
    whole_run.erase(from, whole_run.find(joint, a2) - from);
  }
  EXPECT_EQ(ReadWholeFile(rows), whole_run);
  if (GetParam().format == "json" && access("/usr/bin/python3", X_OK) == 0) {
    const ProcessResult parsed =
        RunIn(dir_, "/usr/bin/python3",
              {"-c", "import json,sys; print(len(json.load(open(sys.argv[1]))))", rows});
    EXPECT_EQ(parsed.status, 0) << parsed.err;
    EXPECT_EQ(parsed.out, GetParam().row_cut ? "3\n" : "4\n");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, CliResumedOutputTest,
    ::testing::Values(ResumedOutputCase{"Tsv", "tsv"}, ResumedOutputCase{"Csv", "csv"},
                      ResumedOutputCase{"Json", "json"}, ResumedOutputCase{"JsonLines", "jsonl"},
                      ResumedOutputCase{"TsvCutInsideARow", "tsv", 3, true},
                      ResumedOutputCase{"CsvCutInsideARow", "csv", 3, true},
                      ResumedOutputCase{"JsonNotClosed", "json", 3},
                      ResumedOutputCase{"JsonCutInsideARow", "json", 6, true},
                      ResumedOutputCase{"JsonLinesCutInsideARow", "jsonl", 3, true}),
    [](const auto& info) { return info.param.name; });

TEST_F(CliSearchRunTest, VerificationPageStopsTheRunWithStatusThree) {
  nginx_->WriteFile("s/alpha/page.html", ResultPage({{"a1", "http://a/1"}}));
  nginx_->WriteFile("s/blocked/page.html", kVerificationPage);
  nginx_->WriteFile("s/beta/page.html", ResultPage({{"b1", "http://b/1"}}));
  const ProcessResult result =
      Run({"--engine", Engine(), "--keywords", "-", "--delay", "0", "--format", "csv"},
          "alpha\nblocked\nbeta\n");
  EXPECT_EQ(result.status, 3);
  // The rows had before stay; beta is never asked.
  EXPECT_EQ(result.out, "title,url,keyword\r\na1,http://a/1,alpha\r\n");
  EXPECT_EQ(result.err,
            "百度返回了安全验证页面，没有取得搜索结果，请稍后再试.\n"
            "jichuan-search: the engine asked for verification instead of answering (page title: "
            "百度安全验证); wait a while, an hour or more, before searching again. The run "
            "stopped at \"blocked\".\n");
}

TEST_F(CliSearchRunTest, VerificationRedirectKeepsItsTextAndNamesTheLocation) {
  const ProcessResult result = Run({"--engine", nginx_->Address("/blocked-302?wd="), "kw"});
  EXPECT_EQ(result.status, 3);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "302 Moved Temporarily.\n"
            "jichuan-search: the engine asked for verification instead of answering (Location: "
            "https://wappass.baidu.com/static/captcha/tuxing.html?ak=1); wait a while, an hour or "
            "more, before searching again.\n");
}

TEST_F(CliSearchRunTest, ResolveFindsWhereTheEnginesLinksLead) {
  nginx_->WriteFile("s/kw/page.html", ResultPage({{"moved", LinkAddress("a")},
                                                  {"scripted", LinkAddress("page")},
                                                  {"gone", LinkAddress("gone")},
                                                  {"direct", "http://direct.example/x"},
                                                  {"moved again", LinkAddress("a")},
                                                  {"relative", LinkAddress("relative")},
                                                  {"script", LinkAddress("script")}}));
  const ProcessResult result = Run({"--engine", Engine(), "--resolve", "--format", "json", "kw"});
  EXPECT_EQ(result.status, 0) << result.err;
  const auto json_row = [](const std::string& title, const std::string& url,
                           const std::string& target) {
    return "  {\"title\": \"" + title + "\", \"url\": \"" + url + "\", \"target\": \"" + target +
           "\"}";
  };
  EXPECT_EQ(result.out,
            "[\n" + json_row("moved", LinkAddress("a"), "http://target.example/a") + ",\n" +
                json_row("scripted", LinkAddress("page"), "http://target.example/by-script") +
                ",\n" + json_row("gone", LinkAddress("gone"), "") + ",\n" +
                json_row("direct", "http://direct.example/x", "http://direct.example/x") + ",\n" +
                json_row("moved again", LinkAddress("a"), "http://target.example/a") + ",\n" +
                json_row("relative", LinkAddress("relative"), nginx_->Address("/landing")) + ",\n" +
                json_row("script", LinkAddress("script"), "") + "\n]\n");
  EXPECT_EQ(result.err, "jichuan-search: no target for " + LinkAddress("gone") +
                            ": the reply (404 Not Found) names no target.\n"
                            "jichuan-search: no target for " +
                            LinkAddress("script") +
                            ": the reply points to a javascript: address, not a web page.\n");
}

TEST_F(CliSearchRunTest, UserAgentLineCarriesTheGivenValue) {
  const ProcessResult chosen =
      Run({"--engine", nginx_->Address("/ua?wd="), "--user-agent", "jichuan-test/2.0 (x)", "kw"});
  EXPECT_EQ(chosen.status, 0) << chosen.err;
  EXPECT_EQ(chosen.out, "jichuan-test/2.0 (x)\thttp://x/\n");
  const ProcessResult fixed = Run({"--engine", nginx_->Address("/ua?wd="), "kw"});
  EXPECT_EQ(fixed.out,
            "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; Maxthon; .NET CLR "
            "1.1.4322)\thttp://x/\n");
}

// A run longer than a moment tells its progress on a terminal, and nothing
// when standard error goes elsewhere. The pause, 1.2 s at least with its
// jitter, makes the second keyword's page come after the moment.
TEST_F(CliSearchRunTest, ProgressOnlyOnATerminal) {
  nginx_->WriteFile("s/alpha/page.html", ResultPage({{"a1", "http://a/1"}}));
  nginx_->WriteFile("s/beta/page.html", ResultPage({{"b1", "http://b/1"}}));
  WriteWholeFile(dir_ / "keywords.txt", "alpha\nbeta\n");
  const std::vector<std::string> args = {
      "--engine", Engine(), "--keywords", (dir_ / "keywords.txt").string(), "--delay", "1.6"};
  const ProcessResult piped = Run(args);
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.err, "");

  if (access("/usr/bin/script", X_OK) != 0) GTEST_SKIP() << "no script(1) to make a terminal";
  std::string command = JICHUAN_SEARCH_BINARY;
  for (const std::string& arg : args) command += " '" + arg + "'";
  command += " >'" + (dir_ / "rows").string() + "'";
  const ProcessResult terminal = RunIn(dir_, "/usr/bin/script", {"-qec", command, "/dev/null"});
  EXPECT_EQ(terminal.status, 0) << terminal.out;
  EXPECT_NE(terminal.out.find("\r\x1B[Kjichuan-search: keyword 2/2 \"beta\", page 1, 2 rows"),
            std::string::npos)
      << terminal.out;
  // The line is cleared before the run ends, and the rows are not touched.
  EXPECT_TRUE(terminal.out.ends_with("\r\x1B[K")) << terminal.out;
  EXPECT_EQ(ReadWholeFile(dir_ / "rows"), "a1\thttp://a/1\talpha\nb1\thttp://b/1\tbeta\n");
}

}  // namespace
}  // namespace jichuan
