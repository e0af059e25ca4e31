// Runs the built jichuan-search with keywords and files it must refuse, and
// checks that it refuses them before it sends anything: exit status 2, the
// message on standard error, no connection to the engine. Beside them, runs
// that the same checks let through reach the engine with the right bytes.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "tests/program_run.h"
#include "tests/scripted_server.h"
#include "tests/test_folder.h"

namespace jichuan {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using test_support::ProcessResult;
using test_support::ScriptedServer;
using test_support::TestFolder;

// A page of one result, and its answer.
const std::string kPage =
    "<html><body><div class=\"result\">"
    "<h3 class=\"t\"><a href=\"http://www.example.com/jichuan\">霁川 <em>卫星</em></a></h3>"
    "</div></body></html>";
const std::string kOkReply =
    "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
    std::to_string(kPage.size()) + "\r\n\r\n" + kPage;

// 霁川 in GBK.
const std::string kJichuanGbk = "\xF6\xAB\xB4\xA8";

struct ScratchFile {
  std::string name;
  std::string bytes;
};

struct RunCase {
  std::string name;
  std::vector<ScratchFile> files;  // made in the scratch folder first
  // The words after the engine options; "{dir}" stands for the scratch folder.
  std::vector<std::string> args;
  std::string input;     // standard input
  std::string expected;  // a refusal's message, or what the request target holds
};

std::string WithDir(std::string text, const std::string& dir) {
  for (size_t at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}", at)) {
    text.replace(at, 5, dir);
    at += dir.size();
  }
  return text;
}

class CliRunCaseTest : public ::testing::TestWithParam<RunCase> {
 protected:
  void SetUp() override {
    dir_ = TestFolder("cli_refusals_");
    for (const ScratchFile& file : GetParam().files) {
      std::ofstream(dir_ / file.name, std::ios::binary) << file.bytes;
    }
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Dir() const { return dir_.generic_string(); }

  // Runs jichuan-search against `engine` with the case's words.
  ProcessResult Run(const ScriptedServer& engine) {
    std::vector<std::string> args = {
        "--engine", engine.Address("/s?ie=gbk&wd="), "--delay", "0", "--timeout", "20"};
    for (const std::string& arg : GetParam().args) args.push_back(WithDir(arg, Dir()));
    return test_support::RunIn(dir_, JICHUAN_SEARCH_BINARY, args, GetParam().input);
  }

  fs::path dir_;
};

using CliRefusalTest = CliRunCaseTest;

TEST_P(CliRefusalTest, RefusesBeforeAnyRequest) {
  const ScriptedServer engine({test_support::Reply(kOkReply)});
  const ProcessResult result = Run(engine);
  EXPECT_EQ(result.status, 2) << result.err;
  EXPECT_EQ(result.err, WithDir(GetParam().expected, Dir()) + "\n");
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(engine.ConnectionCount(), 0);
}

const std::string kGbkHint = "; for a GBK file give --keywords-encoding gbk.";

INSTANTIATE_TEST_SUITE_P(
    Refusals, CliRefusalTest,
    ::testing::Values(
        RunCase{"GbkFileWithoutItsEncoding",
                {{"kw.txt", "ip\n" + kJichuanGbk + "\n"}},
                {"--keywords", "{dir}/kw.txt"},
                "",
                "jichuan-search: line 2 of {dir}/kw.txt is not UTF-8" + kGbkHint},
        RunCase{"Utf16LittleEndianFile",
                {{"kw.txt", "\xFF\xFE\x01\x97\xDD\x5D\n\0"s}},
                {"--keywords", "{dir}/kw.txt"},
                "",
                "jichuan-search: line 1 of {dir}/kw.txt is not UTF-8 (it starts with a UTF-16 "
                "byte-order mark)" +
                    kGbkHint},
        RunCase{"ZeroByte",
                {{"kw.txt", "霁川\nip\0\n"s}},
                {"--keywords", "{dir}/kw.txt"},
                "",
                "jichuan-search: line 2 of {dir}/kw.txt is not UTF-8 (it holds a zero byte)" +
                    kGbkHint},
        RunCase{"NotGbkWithGbkEncoding",
                {{"kw.txt", kJichuanGbk + "\n\xFF\n"}},
                {"--keywords", "{dir}/kw.txt", "--keywords-encoding", "gbk"},
                "",
                "jichuan-search: line 2 of {dir}/kw.txt is not GBK text."},
        RunCase{"KoreanAndEmojiKeyword",
                {},
                {"한국", "😀"},
                "",
                "jichuan-search: the keyword \"한국 😀\" holds U+D55C, which GBK does not have."},
        RunCase{"KoreanAndEmojiInAFile",
                {{"kw.txt", "霁川\n# brands\n\n한국 😀\n"}},
                {"--keywords", "{dir}/kw.txt"},
                "",
                "jichuan-search: the keyword \"한국 😀\" (line 4 of {dir}/kw.txt) holds U+D55C, "
                "which GBK does not have."},
        RunCase{"EmojiOnStandardInput",
                {},
                {"--keywords", "-"},
                "ip\nip 😀\n",
                "jichuan-search: the keyword \"ip 😀\" (line 2 of standard input) holds U+1F600, "
                "which GBK does not have."},
        RunCase{"OnlyComments",
                {{"kw.txt", "# brands\n\n  # more\n"}},
                {"--keywords", "{dir}/kw.txt"},
                "",
                "jichuan-search: no keyword in {dir}/kw.txt."},
        RunCase{"UnknownStartAt",
                {{"kw.txt", "霁川\nip\n"}},
                {"--keywords", "{dir}/kw.txt", "--start-at", "卫星"},
                "",
                "jichuan-search: --start-at \"卫星\" is no keyword of {dir}/kw.txt."},
        RunCase{"CacertWithoutCertificate",
                {{"ca.pem", "not a certificate\n"}},
                {"--cacert", "{dir}/ca.pem", "ip"},
                "",
                "jichuan-search: the --cacert file {dir}/ca.pem holds no PEM certificate."},
        RunCase{"FailedInMissingFolder",
                {{"kw.txt", "ip\n"}},
                {"--keywords", "{dir}/kw.txt", "--failed", "{dir}/missing/failed.txt"},
                "",
                "jichuan-search: cannot write the --failed file {dir}/missing/failed.txt: there "
                "is no folder {dir}/missing."}
#ifndef _WIN32
        ,
        // Nothing may make a file in /sys, the superuser included.
        RunCase{"SavePageInReadOnlyPlace",
                {},
                {"--save-page", "/sys/jichuan-page.html", "ip"},
                "",
                "jichuan-search: cannot write the --save-page file /sys/jichuan-page.html: "
                "Permission denied."}
#else
        ,
        // The Windows programs have no PostgreSQL client; the password is
        // hidden all the same.
        RunCase{"PostgresqlStore",
                {},
                {"--store", "postgresql://u:Pw-7f3a9@db.example/jichuan", "ip"},
                "",
                "jichuan-search: cannot use the store postgresql://u:***@db.example/jichuan: this "
                "build of jichuan-search has no PostgreSQL client; name a SQLite file instead."}
#endif
        ),
    [](const ::testing::TestParamInfo<RunCase>& info) { return info.param.name; });

#ifndef _WIN32
struct FeedPlaceCase {
  std::string name;
  // Where the feed file is, below the scratch folder's "shut" folder, which
  // refuses new files; and the --feed name given, a link to it when not
  // the file itself.
  std::string feed_file;
  std::string feed_given;
  std::string expected;
};

class CliFeedPlaceTest : public ::testing::TestWithParam<FeedPlaceCase> {
 protected:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) / ("cli_feed_place_" + GetParam().name);
    fs::create_directories(dir_ / "shut");
  }
  void TearDown() override {
    fs::permissions(dir_ / "shut", fs::perms::all);
    fs::remove_all(dir_);
  }
  fs::path dir_;
};

// The feed is written through a new file beside the one it replaces: a
// folder that takes no new file is refused at the start, although the feed
// file in it may be written. The superuser makes files in any folder, so it
// runs the program as nobody; a name long enough for the feed file but not
// for the new one beside it refuses the superuser too.
TEST_P(CliFeedPlaceTest, RefusedWhenNoNewFileCanBeMadeBesideIt) {
  const FeedPlaceCase& place = GetParam();
  const fs::path feed = dir_ / place.feed_file;
  std::ofstream(feed) << "<feed/>";
  fs::permissions(feed, fs::perms::all);
  if (place.feed_given != place.feed_file) fs::create_symlink(feed, dir_ / place.feed_given);
  std::vector<std::string> run_as;
  const bool shut_by_permission = place.feed_file.starts_with("shut/");
  if (shut_by_permission && geteuid() == 0) {
    if (!fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "setpriv runs the program as nobody";
    run_as = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  }
  fs::permissions(dir_ / "shut", fs::perms::owner_read | fs::perms::owner_exec |
                                     fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
  const ScriptedServer engine({test_support::Reply(kOkReply)});
  std::vector<std::string> args = {
      JICHUAN_SEARCH_BINARY,        "--engine", engine.Address("/s?ie=gbk&wd="),    "--store",
      (dir_ / "s.sqlite").string(), "--feed",   (dir_ / place.feed_given).string(), "ip"};
  args.insert(args.begin(), run_as.begin(), run_as.end());
  const std::string program = args.front();
  args.erase(args.begin());
  const ProcessResult result = test_support::RunIn(dir_, program, args);

  EXPECT_EQ(result.status, 2) << result.err;
  EXPECT_EQ(result.err, WithDir(place.expected, dir_.string()) + "\n");
  EXPECT_EQ(engine.ConnectionCount(), 0);
  EXPECT_EQ(test_support::ReadWholeFile(feed), "<feed/>");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "shut"), fs::directory_iterator()),
            place.feed_file.starts_with("shut/") ? 1 : 0);
}

// Long enough for the file, too long by its temporary's marks for the new one.
const std::string kLongName = std::string(245, 'f') + ".xml";

INSTANTIATE_TEST_SUITE_P(
    Places, CliFeedPlaceTest,
    ::testing::Values(
        FeedPlaceCase{"ShutFolder", "shut/feed.xml", "shut/feed.xml",
                      "jichuan-search: cannot write the --feed file {dir}/shut/feed.xml: "
                      "Permission denied."},
        FeedPlaceCase{"LinkIntoAShutFolder", "shut/feed.xml", "feed.xml",
                      "jichuan-search: cannot write the --feed file {dir}/feed.xml: Permission "
                      "denied."},
        FeedPlaceCase{"NameTooLongForTheNewFile", kLongName, kLongName,
                      "jichuan-search: cannot write the --feed file {dir}/" + kLongName +
                          ": File name too long."}),
    [](const ::testing::TestParamInfo<FeedPlaceCase>& info) { return info.param.name; });
#endif

using CliCheckedRunTest = CliRunCaseTest;

TEST_P(CliCheckedRunTest, ReachesTheEngineWithTheKeywordAsGbk) {
  const ScriptedServer engine({test_support::Reply(kOkReply)});
  const ProcessResult result = Run(engine);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_NE(result.out.find("霁川 卫星\thttp://www.example.com/jichuan"), std::string::npos)
      << result.out;
  ASSERT_EQ(engine.ConnectionCount(), 1);
  EXPECT_TRUE(engine.Received(0).starts_with("GET /s?ie=gbk&wd=" + GetParam().expected + " "))
      << engine.Received(0);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, CliCheckedRunTest,
    ::testing::Values(
        RunCase{"GbkFileWithItsEncoding",
                {{"kw.txt", "# \xD7\xA2\xCA\xCD\r\n" + kJichuanGbk + "\r\n"}},
                {"--keywords", "{dir}/kw.txt", "--keywords-encoding", "gbk"},
                "",
                kJichuanGbk},
        RunCase{"Utf8FileWithByteOrderMark",
                {{"kw.txt", "\xEF\xBB\xBF霁川\n"}},
                {"--keywords", "{dir}/kw.txt"},
                "",
                kJichuanGbk},
        RunCase{"StartAtPassesOverAKeywordGbkLacks",
                {{"kw.txt", "😀\n霁川\n"}},
                {"--keywords", "{dir}/kw.txt", "--start-at", "霁川"},
                "",
                kJichuanGbk},
        RunCase{"EuroSignIsInGbk", {}, {"€"}, "", "\x80"},
        // The authority file is read only for https; here it need only pass the check.
        RunCase{"FilesThatPassTheirChecks",
                {{"ca.pem", "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n"}},
                {"--cacert", "{dir}/ca.pem", "--save-page", "{dir}/page.html", "霁川"},
                "",
                kJichuanGbk}),
    [](const ::testing::TestParamInfo<RunCase>& info) { return info.param.name; });

}  // namespace
}  // namespace jichuan
