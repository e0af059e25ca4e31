// jichuan-search's long runs as a user meets them, through the built program:
// rows written as pages come, an interrupt that keeps them and says how to go
// on, one pace for every request to the engine, no request after the engine
// asked for verification, and a bound on a whole request.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/nginx_server.h"
#include "tests/program_run.h"
#include "tests/running_program.h"
#include "tests/scripted_server.h"
#include "tests/test_folder.h"

namespace jichuan {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using test_support::Lines;
using test_support::LoggedRequest;
using test_support::NginxOptions;
using test_support::NginxServer;
using test_support::ProcessResult;
using test_support::ReadWholeFile;
using test_support::RunIn;
using test_support::RunningProgram;
using test_support::ScriptedReply;
using test_support::ScriptedServer;
using test_support::TestFolder;
using Clock = std::chrono::steady_clock;

// Every keyword has a page of two results; /link answers as the engine's
// redirect links do, or with the verification address.
constexpr char kSite[] = R"(
  default_type "text/html; charset=utf-8";
  location = /s {
    return 200 '<h3 class="t"><a href="http://r.example/$arg_wd/1">$arg_wd one</a></h3>
<h3 class="t"><a href="http://r.example/$arg_wd/2">$arg_wd two</a></h3>';
  }
  location = /links {
    return 200 '<h3 class="t"><a href="http://127.0.0.1:@PORT@/link?url=a">a</a></h3>
<h3 class="t"><a href="http://127.0.0.1:@PORT@/link?url=blocked">b</a></h3>
<h3 class="t"><a href="http://127.0.0.1:@PORT@/link?url=c">c</a></h3>';
  }
  location = /paced {
    return 200 '<h3 class="t"><a href="http://127.0.0.1:@PORT@/link?url=a">a</a></h3>
<h3 class="t"><a href="http://127.0.0.1:@PORT@/link?url=c">c</a></h3>
<h3 class="t"><a href="http://127.0.0.1:@PORT@/link?url=d">d</a></h3>';
  }
  location = /link {
    if ($arg_url = "blocked") { return 302 "https://wappass.baidu.com/static/captcha/tuxing.html"; }
    return 302 http://target.example/$arg_url;
  }
)";

std::string NumberedKeyword(int n) { return (n < 10 ? "kw0" : "kw") + std::to_string(n); }

class CliLongRunTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = TestFolder("cli_long_"); }
  void TearDown() override { fs::remove_all(dir_); }

  void StartNginx() {
    if (!NginxServer::Available()) GTEST_SKIP() << "nginx is not installed";
    nginx_ = std::make_unique<NginxServer>(kSite, NginxOptions{.log_requests = true});
  }

  // A keyword file of kw01 to kwNN.
  std::string KeywordFile(int count) {
    std::string keywords;
    for (int n = 1; n <= count; ++n) keywords += NumberedKeyword(n) + "\n";
    std::ofstream(dir_ / "keywords.txt", std::ios::binary) << keywords;
    return (dir_ / "keywords.txt").string();
  }

  // What python3's json module makes of `text`: the number of objects of a
  // JSON array, or -1 when it is not one.
  int JsonArrayLength(const std::string& text) {
    std::ofstream(dir_ / "check.json", std::ios::binary) << text;
    const ProcessResult parsed =
        RunIn(dir_, "/usr/bin/python3",
              {"-c", "import json,sys; print(len(json.load(open(sys.argv[1]))))",
               (dir_ / "check.json").string()});
    return parsed.status == 0 ? std::stoi(parsed.out) : -1;
  }

  // Runs, through /bin/sh in the test's folder, the command that `err_line`
  // shows for going on ("...: jichuan-search --..."), with this build's
  // program in the place of its name.
  ProcessResult RunShownResumeCommand(const std::string& err_line) {
    const std::string command = err_line.substr(err_line.find("jichuan-search --"));
    return RunIn(dir_, "/bin/sh",
                 {"-c", std::string(JICHUAN_SEARCH_BINARY) +
                            command.substr(std::string("jichuan-search").size())});
  }

  // nginx logs a request once it has answered it, which may be just after the
  // client has read the answer and ended: wait for `count` entries a moment.
  std::vector<LoggedRequest> RequestLog(size_t count) const {
    std::vector<LoggedRequest> log = nginx_->RequestLog();
    for (int i = 0; i < 100 && log.size() < count; ++i) {
      std::this_thread::sleep_for(milliseconds(20));
      log = nginx_->RequestLog();
    }
    return log;
  }

  fs::path dir_;
  std::unique_ptr<NginxServer> nginx_;
};

struct InterruptCase {
  std::string name;
  int signal;
  int status;
};

class CliInterruptTest : public CliLongRunTest,
                         public ::testing::WithParamInterface<InterruptCase> {};

// Interrupted after a few keywords: the finished pages are all there in a
// valid JSON array, the line on standard error gives the command that goes on,
// --failed holds the rest, and that command finishes the list exactly.
TEST_P(CliInterruptTest, KeepsTheFinishedPagesAndSaysHowToGoOn) {
  StartNginx();
  if (access("/usr/bin/python3", X_OK) != 0) GTEST_SKIP() << "python3 checks the JSON";
  const std::vector<std::string> args = {"--engine",   nginx_->Address("/s?wd="),
                                         "--keywords", KeywordFile(12),
                                         "--delay",    "0.3",
                                         "--format",   "json",
                                         "--failed",   (dir_ / "failed.txt").string()};
  RunningProgram program(dir_, JICHUAN_SEARCH_BINARY, args);
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(program.WaitForOutput("kw03 two", milliseconds(20'000))) << program.Err();
  program.Signal(GetParam().signal);
  ASSERT_EQ(program.Wait(milliseconds(20'000)), GetParam().status) << program.Err();

  const std::string out = program.Out();
  const int rows = JsonArrayLength(out);
  ASSERT_GE(rows, 6) << out;
  ASSERT_EQ(rows % 2, 0) << out;
  const int stopped_at = rows / 2 + 1;  // the first keyword without its rows
  ASSERT_LE(stopped_at, 12);
  const std::string keyword = NumberedKeyword(stopped_at);
  const std::string expected_line = "jichuan-search: interrupted at keyword " +
                                    std::to_string(stopped_at) + " of 12, \"" + keyword +
                                    "\"; to go on from there: jichuan-search";
  const std::vector<std::string> err = Lines(program.Err());
  ASSERT_EQ(err.size(), 1u) << program.Err() << "\nout: " << program.Out();
  EXPECT_TRUE(err[0].starts_with(expected_line)) << err[0];
  EXPECT_TRUE(err[0].ends_with(" --start-at " + keyword)) << err[0];

  std::string rest;
  for (int n = stopped_at; n <= 12; ++n) rest += NumberedKeyword(n) + "\n";
  EXPECT_EQ(ReadWholeFile(dir_ / "failed.txt"), rest);

  // The command as shown, through the shell, searches the rest, none twice.
  const ProcessResult resumed = RunShownResumeCommand(err[0]);
  EXPECT_EQ(resumed.status, 0) << resumed.err;
  EXPECT_EQ(JsonArrayLength(resumed.out), 2 * (12 - stopped_at + 1)) << resumed.out;
  EXPECT_NE(resumed.out.find("\"" + keyword + " one\""), std::string::npos);
  EXPECT_EQ(resumed.out.find("\"" + NumberedKeyword(stopped_at - 1) + " one\""), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Signals, CliInterruptTest,
                         ::testing::Values(InterruptCase{"Interrupt", SIGINT, 130},
                                           InterruptCase{"Terminate", SIGTERM, 143}),
                         [](const auto& info) { return info.param.name; });

// A reply of the engine's result page for `keyword`: two results.
std::string PageReply(const std::string& keyword) {
  const std::string body = "<h3 class=\"t\"><a href=\"http://r.example/" + keyword + "/1\">" +
                           keyword + " one</a></h3>\n<h3 class=\"t\"><a href=\"http://r.example/" +
                           keyword + "/2\">" + keyword + " two</a></h3>\n";
  return "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Waits until `count` connections came to `server`; false after ten seconds.
bool WaitForConnections(const ScriptedServer& server, int count) {
  for (const auto end = Clock::now() + milliseconds(10'000);
       server.ConnectionCount() < count && Clock::now() < end;) {
    std::this_thread::sleep_for(milliseconds(20));
  }
  return server.ConnectionCount() >= count;
}

// A request under way is let finish after the first Ctrl-C; a second one
// ends the program at once, with the line that says how to go on from the
// first keyword not written.
TEST_F(CliLongRunTest, SecondInterruptEndsAtOnceAndSaysHowToGoOn) {
  ScriptedReply silent;
  silent.close_after = false;
  ScriptedServer server({test_support::Reply(PageReply("kw01")), silent});
  RunningProgram program(dir_, JICHUAN_SEARCH_BINARY,
                         {"--engine", server.Address("/s?wd="), "--timeout", "60", "--delay", "0",
                          "--store", (dir_ / "s.sqlite").string(), "--keywords", KeywordFile(2)});
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(WaitForConnections(server, 2));
  ASSERT_TRUE(program.WaitForOutput("kw01 two", milliseconds(10'000)));
  program.Signal(SIGINT);
  EXPECT_EQ(program.Wait(milliseconds(300)), -1) << "ended at the first interrupt";
  program.Signal(SIGINT);
  EXPECT_EQ(program.Wait(milliseconds(5'000)), 130);
  EXPECT_EQ(Lines(program.Out()).size(), 2u);
  const std::vector<std::string> err = Lines(program.Err());
  ASSERT_EQ(err.size(), 1u) << program.Err();
  EXPECT_TRUE(
      err[0].starts_with("jichuan-search: interrupted at keyword 2 of 2, \"kw02\"; to go "
                         "on from there: jichuan-search --engine "))
      << err[0];
  EXPECT_TRUE(err[0].ends_with(" --start-at kw02")) << err[0];
}

// An interrupt while a keyword's last page comes: the page is written whole
// and the keyword is done; --failed and the command that goes on take up
// from the next, and -o ends with each keyword once.
TEST_F(CliLongRunTest, InterruptDuringASlowLastPageWritesItOnce) {
  const std::string kw02 = PageReply("kw02");
  ScriptedReply slow;
  slow.pieces = {kw02.substr(0, kw02.find("<h3")), kw02.substr(kw02.find("<h3"))};
  slow.pause = milliseconds(1500);
  ScriptedServer server(
      {test_support::Reply(PageReply("kw01")), slow, test_support::Reply(PageReply("kw03"))});
  const fs::path rows = dir_ / "rows.tsv";
  RunningProgram program(dir_, JICHUAN_SEARCH_BINARY,
                         {"--engine", server.Address("/s?wd="), "--delay", "0", "--keywords",
                          KeywordFile(3), "-o", rows.string(), "--failed",
                          (dir_ / "failed.txt").string(), "--store", (dir_ / "s.sqlite").string()});
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(WaitForConnections(server, 2));
  std::this_thread::sleep_for(milliseconds(300));
  program.Signal(SIGINT);
  ASSERT_EQ(program.Wait(milliseconds(10'000)), 130) << program.Err();
  EXPECT_EQ(server.ConnectionCount(), 2);
  EXPECT_EQ(ReadWholeFile(dir_ / "failed.txt"), "kw03\n");
  const std::vector<std::string> err = Lines(program.Err());
  ASSERT_EQ(err.size(), 1u) << program.Err();
  EXPECT_TRUE(err[0].starts_with("jichuan-search: interrupted at keyword 3 of 3, \"kw03\""))
      << err[0];

  const ProcessResult resumed = RunShownResumeCommand(err[0]);
  EXPECT_EQ(resumed.status, 0) << resumed.err;
  std::vector<std::string> keywords;
  for (const std::string& line : Lines(ReadWholeFile(rows))) {
    keywords.push_back(line.substr(line.rfind('\t') + 1));
  }
  EXPECT_EQ(keywords, (std::vector<std::string>{"kw01", "kw01", "kw02", "kw02", "kw03", "kw03"}));
}

// An interrupt between a page's lookups, which the pace keeps apart: the page
// is not written, nor recorded, and its keyword is where the run goes on.
TEST_F(CliLongRunTest, InterruptDuringLookupsLeavesThePageUnwritten) {
  StartNginx();
  const fs::path store = dir_ / "s.sqlite";
  RunningProgram program(dir_, JICHUAN_SEARCH_BINARY,
                         {"--engine", nginx_->Address("/paced?wd="), "--resolve", "--delay", "1",
                          "--keywords", KeywordFile(2), "-o", (dir_ / "rows.tsv").string(),
                          "--failed", (dir_ / "failed.txt").string(), "--store", store.string()});
  ASSERT_TRUE(program.Started());
  // The page and its first lookup.
  for (const auto end = Clock::now() + milliseconds(10'000);
       nginx_->RequestLog().size() < 2 && Clock::now() < end;) {
    std::this_thread::sleep_for(milliseconds(10));
  }
  program.Signal(SIGINT);
  ASSERT_EQ(program.Wait(milliseconds(10'000)), 130) << program.Err();
  EXPECT_EQ(RequestLog(3).size(), 2u) << "no lookup after the interrupt";
  EXPECT_EQ(ReadWholeFile(dir_ / "rows.tsv"), "");
  EXPECT_EQ(ReadWholeFile(dir_ / "failed.txt"), "kw01\nkw02\n");
  EXPECT_NE(program.Err().find("interrupted at keyword 1 of 2, \"kw01\""), std::string::npos)
      << program.Err();
  const ProcessResult listed =
      RunIn(dir_, JICHUAN_SEARCH_BINARY, {"--list", "--store", store.string()});
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.out, "") << "no result whose lookup was never asked";
}

// The starts of `requests` in time order, each a pause (less a quarter for
// the jitter) after the one before. The server sees a start when it reads
// the request, which a loaded machine may delay a little for one and not the next.
void ExpectPaced(std::vector<LoggedRequest> requests, double pause_seconds) {
  std::sort(requests.begin(), requests.end(),
            [](const auto& a, const auto& b) { return a.start_seconds < b.start_seconds; });
  for (size_t i = 1; i < requests.size(); ++i) {
    EXPECT_GE(requests[i].start_seconds - requests[i - 1].start_seconds,
              0.75 * pause_seconds - 0.05)
        << requests[i - 1].target << " then " << requests[i].target;
  }
}

// Result pages and link lookups alike start a pause apart, as the engine's
// log shows.
TEST_F(CliLongRunTest, EveryRequestToTheEngineKeepsThePause) {
  StartNginx();
  const ProcessResult pages = RunIn(dir_, JICHUAN_SEARCH_BINARY,
                                    {"--engine", nginx_->Address("/s?wd="), "--keywords",
                                     KeywordFile(3), "--pages", "2", "--delay", "0.4"});
  ASSERT_EQ(pages.status, 0) << pages.err;
  const std::vector<LoggedRequest> page_requests = RequestLog(6);
  ASSERT_EQ(page_requests.size(), 6u);
  ExpectPaced(page_requests, 0.4);

  const ProcessResult links =
      RunIn(dir_, JICHUAN_SEARCH_BINARY,
            {"--engine", nginx_->Address("/paced?wd="), "--resolve", "--delay", "0.4", "kw"});
  EXPECT_EQ(links.status, 0) << links.err;
  // The page, then its three links, in whatever order they passed the gate.
  const std::vector<LoggedRequest> all = RequestLog(6 + 4);
  const std::vector<LoggedRequest> link_requests(all.begin() + 6, all.end());
  ASSERT_EQ(link_requests.size(), 4u);
  ExpectPaced(link_requests, 0.4);
}

// A lookup answered with the verification address ends the run: that address
// is no target, no request follows, and --failed keeps the keyword and the
// ones never reached.
TEST_F(CliLongRunTest, VerificationAnswerToALookupStopsEverything) {
  StartNginx();
  std::ofstream(dir_ / "keywords.txt") << "first\nsecond\n";
  const ProcessResult result = RunIn(
      dir_, JICHUAN_SEARCH_BINARY,
      {"--engine", nginx_->Address("/links?wd="), "--keywords", (dir_ / "keywords.txt").string(),
       "--resolve", "--delay", "0.2", "--failed", (dir_ / "failed.txt").string()});
  EXPECT_EQ(result.status, 3) << result.err;
  EXPECT_EQ(result.out, "") << "the page, not whole, is not written";
  EXPECT_NE(result.err.find("jichuan-search: the engine asked for verification instead of "
                            "answering (Location: https://wappass.baidu.com/static/captcha/"
                            "tuxing.html); wait a while, an hour or more, before searching "
                            "again. The run stopped at \"first\".\n"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(ReadWholeFile(dir_ / "failed.txt"), "first\nsecond\n");

  const std::vector<LoggedRequest> requests = RequestLog(3);
  const auto blocked = std::ranges::find(requests, "/link?url=blocked", &LoggedRequest::target);
  ASSERT_NE(blocked, requests.end());
  for (const LoggedRequest& request : requests) {
    EXPECT_NE(request.target, "/links?wd=second");
    EXPECT_LE(request.start_seconds, blocked->start_seconds + 0.1) << request.target;
  }
}

// A server that trickles its reply a byte every half second never ends a
// read's idle bound; --max-time ends the whole request, a page's or a
// lookup's.
TEST_F(CliLongRunTest, MaxTimeBoundsAWholeRequest) {
  ScriptedReply trickle;
  trickle.pieces = {"HTTP/1.1 200 OK\r\n"};
  for (int i = 0; i < 40; ++i) trickle.pieces.push_back("X-Slow: " + std::to_string(i) + "\r\n");
  trickle.pause = milliseconds(500);
  ScriptedServer server({trickle, trickle});
  const Clock::time_point start = Clock::now();
  const ProcessResult result =
      RunIn(dir_, JICHUAN_SEARCH_BINARY,
            {"--engine", server.Address("/s?wd="), "--timeout", "5", "--max-time", "1.5", "kw"});
  EXPECT_LT(Clock::now() - start, milliseconds(10'000));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "Socket Error # 10060\r\nConnection timed out.\n");
}

}  // namespace
}  // namespace jichuan
