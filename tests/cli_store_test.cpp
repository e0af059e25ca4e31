// jichuan-search's store as a user meets it, through the built program and a
// local engine: what is new from run to run, which rows are one result, the
// listing, the Atom feed as a feed reader reads it, a run killed mid-way, two
// runs at once, and the files it refuses or cannot write.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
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
using test_support::NginxServer;
using test_support::ProcessResult;
using test_support::ReadWholeFile;
using test_support::RunIn;
using test_support::RunningProgram;
using test_support::ScriptedServer;
using test_support::TabFields;
using test_support::TestFolder;

// /s gives two results per keyword; /changing serves page.html as the test
// last wrote it; /links1 and /links2 give one result each through a
// different redirect link to one target; /direct gives that target itself;
// /double a direct link whose URL holds "&amp;amp;"; /chains a link that
// leads through two more of the engine's links and one of a loop of two;
// /ads1 and /ads2 one advertisement under two redirects; /blocked a link the
// engine answers with its verification address.
constexpr char kSite[] = R"nginx(
  default_type "text/html; charset=utf-8";
  location = /s {
    return 200 '<h3 class="t"><a href="http://r.example/$arg_wd/1">$arg_wd one</a></h3>
<h3 class="t"><a href="http://r.example/$arg_wd/2">$arg_wd two</a></h3>';
  }
  location = /changing { try_files /page.html =404; }
  location = /links1 {
    return 200 '<h3 class="t"><a href="http://127.0.0.1:@PORT@/link?url=a1">A</a></h3>';
  }
  location = /links2 {
    return 200 '<h3 class="t"><a href="http://127.0.0.1:@PORT@/link?url=a2">A</a></h3>';
  }
  location = /direct {
    return 200 '<h3 class="t"><a href="http://target.example/a">A itself</a></h3>';
  }
  location = /ads1 {
    return 200 '<h3 class="t"><a href="http://127.0.0.1:@PORT@/baidu.php?url=x1">Sale</a></h3>';
  }
  location = /ads2 {
    return 200 '<h3 class="t"><a href="http://127.0.0.1:@PORT@/baidu.php?url=x2">
        Sale </a></h3>';
  }
  location = /double {
    return 200 '<h3 class="t"><a href="http://target.example/q?a=&amp;amp;">A</a></h3>';
  }
  location = /chains {
    return 200 '<h3 class="t"><a href="http://127.0.0.1:@PORT@/link?url=hop1">Chain</a></h3>
<h3 class="t"><a href="http://127.0.0.1:@PORT@/link?url=loop1">Loop</a></h3>';
  }
  location = /blocked {
    return 200 '<h3 class="t"><a href="http://127.0.0.1:@PORT@/link?url=captcha">B</a></h3>';
  }
  location = /link {
    if ($arg_url = "captcha") { return 302 https://wappass.baidu.com/static/captcha/tuxing.html; }
    if ($arg_url = "hop1") { return 302 http://127.0.0.1:@PORT@/link?url=hop2; }
    if ($arg_url = "hop2") { return 302 /link?url=hop3; }
    if ($arg_url = "hop3") { return 302 http://target.example/end?a=1&b=2; }
    if ($arg_url = "loop1") { return 302 /link?url=loop2; }
    if ($arg_url = "loop2") { return 302 /link?url=loop1; }
    if ($arg_url ~ "^([a-z]+)") { return 302 http://target.example/$1; }
    return 404;
  }
)nginx";

// A listed row's title, keyword and times seen (TSV: title, url, keyword,
// page, rank, target, ad, first_seen, last_seen, times_seen).
std::string TitleKeywordTimes(const std::string& line) {
  const std::vector<std::string> fields = TabFields(line);
  return fields.size() == 10 ? fields[0] + "|" + fields[2] + "|" + fields[9] : "bad: " + line;
}

// "YYYY-MM-DD" of today (UTC), moved by `days`.
std::string UtcDate(int days) {
  const auto day = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now()) +
                   std::chrono::days(days);
  const std::chrono::year_month_day date(day);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}

std::string PageOf(const std::vector<std::string>& titles) {
  std::string page;
  for (const std::string& title : titles) {
    page += "<h3 class=\"t\"><a href=\"http://r.example/" + title + "\">" + title + "</a></h3>\n";
  }
  return page;
}

class CliStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = TestFolder("cli_store_"); }
  void TearDown() override { fs::remove_all(dir_); }

  void StartEngine() {
    if (!NginxServer::Available()) GTEST_SKIP() << "nginx is not installed";
    nginx_ = std::make_unique<NginxServer>(kSite);
  }

  std::string Engine(const std::string& path) const { return nginx_->Address(path + "?wd="); }

  std::string Store() const { return (dir_ / "s.sqlite").string(); }

  ProcessResult Run(const std::vector<std::string>& args) {
    return RunIn(dir_, JICHUAN_SEARCH_BINARY, args);
  }

  // A search of `path` on the engine recorded in the store.
  ProcessResult Search(const std::string& path, std::vector<std::string> args) {
    args.insert(args.begin(), {"--engine", Engine(path), "--store", Store(), "--delay", "0"});
    return Run(args);
  }

  ProcessResult List(std::vector<std::string> args = {}) {
    args.insert(args.begin(), {"--list", "--store", Store()});
    return Run(args);
  }

  std::string KeywordFile(const std::string& name, const std::vector<std::string>& keywords) {
    std::string text;
    for (const std::string& keyword : keywords) text += keyword + "\n";
    std::ofstream(dir_ / name, std::ios::binary) << text;
    return (dir_ / name).string();
  }

  // What the sqlite3 shell answers to `sql` on `database`.
  ProcessResult Sqlite(const std::string& database, const std::string& sql) {
    return RunIn(dir_, "/usr/bin/sqlite3", {database, sql});
  }

  fs::path dir_;
  std::unique_ptr<NginxServer> nginx_;
};

// First run all new, then nothing new; a changed page gives only its new
// rows, and the listing counts every sighting.
TEST_F(CliStoreTest, NewWritesOnlyTheResultsNeverSeen) {
  StartEngine();
  nginx_->WriteFile("page.html", PageOf({"a", "b"}));
  const ProcessResult first = Search("/changing", {"--new", "kw"});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out, "a\thttp://r.example/a\nb\thttp://r.example/b\n");
  EXPECT_EQ(first.err, "");

  const ProcessResult again = Search("/changing", {"--new", "kw"});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, "");

  nginx_->WriteFile("page.html", PageOf({"b", "c", "a"}));
  const ProcessResult changed = Search("/changing", {"--new", "kw"});
  EXPECT_EQ(changed.status, 0) << changed.err;
  EXPECT_EQ(changed.out, "c\thttp://r.example/c\n");

  // Without --new every row is written, and recorded all the same.
  const ProcessResult plain = Search("/changing", {"kw"});
  EXPECT_EQ(plain.out, "b\thttp://r.example/b\nc\thttp://r.example/c\na\thttp://r.example/a\n");

  const ProcessResult listed = List();
  ASSERT_EQ(listed.status, 0) << listed.err;
  std::vector<std::string> rows;
  for (const std::string& line : Lines(listed.out)) rows.push_back(TitleKeywordTimes(line));
  EXPECT_EQ(rows, (std::vector<std::string>{"a|kw|4", "b|kw|4", "c|kw|2"})) << listed.out;
}

struct IdentityCase {
  std::string name;
  std::string first_page;
  bool first_resolved;
  std::string second_page;
  bool second_resolved;
  // What --new writes of the second search.
  std::string second_out;
};

class CliStoreIdentityTest : public CliStoreTest,
                             public ::testing::WithParamInterface<IdentityCase> {};

TEST_P(CliStoreIdentityTest, OneResultWhateverLinkLedToIt) {
  StartEngine();
  const IdentityCase& c = GetParam();
  auto search = [&](const std::string& page, bool resolved) {
    std::vector<std::string> args = {"--new", "kw"};
    if (resolved) args.push_back("--resolve");
    return Search(page, args);
  };
  const ProcessResult first = search(c.first_page, c.first_resolved);
  ASSERT_EQ(first.status, 0) << first.err;
  ASSERT_EQ(Lines(first.out).size(), 1u) << first.out;
  const ProcessResult second = search(c.second_page, c.second_resolved);
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.out, c.second_out);
}

INSTANTIATE_TEST_SUITE_P(
    Searches, CliStoreIdentityTest,
    ::testing::Values(
        IdentityCase{"LookedUpLinksToOneTarget", "/links1", true, "/links2", true, ""},
        IdentityCase{"LookedUpLinkThenTheTargetItself", "/links1", true, "/direct", false, ""},
        IdentityCase{"TheTargetThenALinkToIt", "/direct", false, "/links2", true, ""},
        IdentityCase{"AdvertisementUnderANewRedirect", "/ads1", false, "/ads2", false, ""},
        IdentityCase{"DirectLinkWithReferencesThenResolved", "/double", false, "/double", true,
                     ""}),
    [](const auto& info) { return info.param.name; });

// Without --resolve a redirect link is all that is known of a result: another
// link to it is new, and --new says once why that may be.
TEST_F(CliStoreTest, NewWithoutResolveSaysLinksMayChange) {
  StartEngine();
  ASSERT_EQ(Search("/links1", {"--new", "kw"}).status, 0);
  const ProcessResult second = Search("/links2", {"--new", "kw"});
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.out, "A\t" + nginx_->Address("/link?url=a2") + "\n");
  EXPECT_EQ(second.err,
            "jichuan-search: without --resolve a result the engine gives only as its /link?url= "
            "redirect is known by that link, which the engine may change from one search to the "
            "next, so --new may write it again; --resolve knows it by its target.\n");

  const ProcessResult direct = Search("/direct", {"--new", "kw"});
  EXPECT_EQ(direct.err, "") << "no engine link, nothing to say";
}

TEST_F(CliStoreTest, ListsByKeywordAndFirstSeen) {
  StartEngine();
  const ProcessResult recorded =
      Search("/s", {"--keywords", KeywordFile("all.txt", {"k2", "k1", "k3"})});
  ASSERT_EQ(recorded.status, 0) << recorded.err;
  ASSERT_EQ(Lines(recorded.out).size(), 6u);

  const struct {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> rows;
  } cases[] = {
      {"All",
       {},
       {"k1 one|k1|1", "k1 two|k1|1", "k2 one|k2|1", "k2 two|k2|1", "k3 one|k3|1", "k3 two|k3|1"}},
      {"OneKeyword", {"k2"}, {"k2 one|k2|1", "k2 two|k2|1"}},
      {"KeywordNeverSearched", {"k9"}, {}},
      {"KeywordFile",
       {"--keywords", KeywordFile("some.txt", {"k3", "k1"})},
       {"k1 one|k1|1", "k1 two|k1|1", "k3 one|k3|1", "k3 two|k3|1"}},
      {"SinceToday", {"--since", UtcDate(0), "k1"}, {"k1 one|k1|1", "k1 two|k1|1"}},
      {"SinceYesterday", {"--since", UtcDate(-1), "k1"}, {"k1 one|k1|1", "k1 two|k1|1"}},
      {"SinceTomorrow", {"--since", UtcDate(1)}, {}},
  };
  for (const auto& c : cases) {
    const ProcessResult listed = List(c.args);
    EXPECT_EQ(listed.status, 0) << c.name << ": " << listed.err;
    std::vector<std::string> rows;
    for (const std::string& line : Lines(listed.out)) rows.push_back(TitleKeywordTimes(line));
    EXPECT_EQ(rows, c.rows) << c.name << ":\n" << listed.out;
  }

  const ProcessResult csv = List({"--format", "csv", "k1"});
  const std::vector<std::string> lines = Lines(csv.out);
  ASSERT_EQ(lines.size(), 3u) << csv.out;
  EXPECT_EQ(lines[0], "title,url,keyword,page,rank,target,ad,first_seen,last_seen,times_seen\r");
  EXPECT_TRUE(
      lines[1].starts_with("k1 one,http://r.example/k1/1,k1,1,1,,false," + UtcDate(0) + "T"))
      << lines[1];
}

TEST_F(CliStoreTest, ListsNothingOfAStoreThatIsNot) {
  const ProcessResult named = List();
  EXPECT_EQ(named.status, 2);
  EXPECT_EQ(named.err, "jichuan-search: there is no store " + Store() + ".\n");
  EXPECT_FALSE(fs::exists(Store())) << "a listing makes no store";
}

// The user's own store serves --new and --list with no --store, and is made
// on first use.
TEST_F(CliStoreTest, UsesTheUsersOwnStoreWhenNoneIsNamed) {
  StartEngine();
  const char* const earlier = std::getenv("XDG_DATA_HOME");
  const std::string kept = earlier ? earlier : "";
  setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
  const ProcessResult never_used = Run({"--list"});
  const ProcessResult first = Run({"--engine", Engine("/s"), "--new", "kw"});
  const ProcessResult second = Run({"--engine", Engine("/s"), "--new", "kw"});
  const ProcessResult listed = Run({"--list", "kw"});
  earlier ? setenv("XDG_DATA_HOME", kept.c_str(), 1) : unsetenv("XDG_DATA_HOME");

  EXPECT_EQ(never_used.status, 0) << never_used.err;
  EXPECT_EQ(never_used.out, "");
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(Lines(first.out).size(), 2u);
  EXPECT_TRUE(fs::is_regular_file(dir_ / "data" / "jichuan" / "store.sqlite"));
  EXPECT_EQ(second.out, "");
  EXPECT_EQ(Lines(listed.out).size(), 2u) << listed.out;
}

struct NoOwnStoreCase {
  std::string name;
  // XDG_DATA_HOME and HOME for the run, below the test's folder; empty: unset.
  std::string data_home;
  std::string home;
  std::string told;  // the store's message
};

class CliNoOwnStoreTest : public CliStoreTest,
                          public ::testing::WithParamInterface<NoOwnStoreCase> {};

// With no place for the user's own store the run goes on without it, as it
// does with a store it cannot write: every row written, the reason told, and
// the run ends with 1.
TEST_P(CliNoOwnStoreTest, RunGoesOnWithoutTheStore) {
  StartEngine();
  // Neither place can be made: a plain file stands where a folder must be.
  std::ofstream(dir_ / "file") << "x";
  const NoOwnStoreCase& place = GetParam();
  auto variable = [&](const char* name, const std::string& value) {
    const char* const earlier = std::getenv(name);
    std::optional<std::string> kept;
    if (earlier) kept = earlier;
    value.empty() ? unsetenv(name) : setenv(name, (dir_ / value).c_str(), 1);
    return kept;
  };
  auto restore = [](const char* name, const std::optional<std::string>& kept) {
    kept ? setenv(name, kept->c_str(), 1) : unsetenv(name);
  };
  const std::optional<std::string> data_home = variable("XDG_DATA_HOME", place.data_home);
  const std::optional<std::string> home = variable("HOME", place.home);
  const ProcessResult search = Run({"--engine", Engine("/s"), "--delay", "0", "--new", "kw"});
  restore("XDG_DATA_HOME", data_home);
  restore("HOME", home);

  EXPECT_EQ(search.status, 1) << search.err;
  EXPECT_EQ(search.out, "kw one\thttp://r.example/kw/1\nkw two\thttp://r.example/kw/2\n");
  std::string told = place.told;
  if (const size_t at = told.find("@DIR@"); at != std::string::npos) {
    told.replace(at, 5, dir_.string());
  }
  EXPECT_EQ(Lines(search.err),
            (std::vector<std::string>{
                told,
                "jichuan-search: the run goes on without the store, and --new can no longer tell "
                "new rows from known ones: every row is written from here on."}));
}

INSTANTIATE_TEST_SUITE_P(
    Places, CliNoOwnStoreTest,
    ::testing::Values(
        NoOwnStoreCase{"HomeUnset", "", "",
                       "jichuan-search: no folder for the store: neither XDG_DATA_HOME nor HOME "
                       "is set."},
        NoOwnStoreCase{"FolderCannotBeMade", "", "file",
                       "jichuan-search: cannot make the folder @DIR@/file/.local/share/jichuan: "
                       "Not a directory"}),
    [](const auto& info) { return info.param.name; });

// What feedparser (a real feed reader's library) makes of the feed: "bozo"
// when it is not well-formed, then an entry a line, id, link, title and
// updated tab-separated, in the feed's order.
constexpr char kFeedReader[] = R"(
import feedparser, sys
feed = feedparser.parse(sys.argv[1])
print("bozo" if feed.bozo else "well-formed", feed.feed.get("id", ""))
for e in feed.entries:
    print("\t".join([e.id, e.link, e.title, e.updated]))
)";

// The entries of the feed at `path` as feedparser reads them, or why not.
std::vector<std::string> FeedEntries(const fs::path& dir, const fs::path& path) {
  const ProcessResult read = RunIn(dir, "/usr/bin/python3", {"-c", kFeedReader, path.string()});
  if (read.status != 0) return {"feedparser failed: " + read.err};
  std::vector<std::string> lines = Lines(read.out);
  if (lines.empty() || !lines[0].starts_with("well-formed ") || lines[0].size() < 13) {
    return {"not a well-formed feed: " + read.out};
  }
  lines.erase(lines.begin());
  return lines;
}

// The feed's own title as feedparser reads it.
std::string FeedTitleOf(const fs::path& dir, const fs::path& path) {
  const ProcessResult read =
      RunIn(dir, "/usr/bin/python3",
            {"-c", "import feedparser, sys; print(feedparser.parse(sys.argv[1]).feed.title)",
             path.string()});
  return read.status == 0 ? read.out.substr(0, read.out.find('\n')) : "failed: " + read.err;
}

// The real 2025 news page links straight to its results, six of them with
// "&amp;" in the page's href: each feed link is the address the page means,
// as is each target, while the url column keeps the page's bytes.
TEST_F(CliStoreTest, FeedLinksOfTheRealNewsPageOpenTheAddressesThePageMeans) {
  StartEngine();
  if (RunIn(dir_, "/usr/bin/python3", {"-c", "import feedparser"}).status != 0) {
    GTEST_SKIP() << "Debian's python3-feedparser reads the feed";
  }
  nginx_->WriteFile(
      "page.html", ReadWholeFile(fs::path(JICHUAN_SERP_FIXTURES) / "baidu-2025-news-xichang.html"));
  const fs::path feed = dir_ / "f.atom";
  const ProcessResult run =
      Search("/changing", {"--resolve", "--feed", feed.string(), "\xE8\xA5\xBF\xE6\x98\x8C"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::set<std::string> addresses;
  int with_references = 0;
  for (const std::string& line : Lines(run.out)) {
    const std::vector<std::string> fields = TabFields(line);  // title, url, target
    ASSERT_EQ(fields.size(), 3u) << line;
    std::string address = fields[1];
    for (size_t at; (at = address.find("&amp;")) != std::string::npos;) {
      address.replace(at, 5, "&");
    }
    with_references += address != fields[1];
    EXPECT_EQ(fields[2], address);
    addresses.insert(address);
  }
  EXPECT_EQ(addresses.size(), 10u);
  EXPECT_EQ(with_references, 6);
  std::set<std::string> links;
  for (const std::string& entry : FeedEntries(dir_, feed)) {
    const std::vector<std::string> fields = TabFields(entry);
    ASSERT_EQ(fields.size(), 4u) << entry;
    EXPECT_EQ(fields[1].find("&amp;"), std::string::npos) << fields[1];
    links.insert(fields[1]);
  }
  EXPECT_EQ(links, addresses);
  EXPECT_EQ(FeedTitleOf(dir_, feed), "jichuan-search: s.sqlite, results first seen");
}

// A link that leads to another of the engine's links is followed to where
// the chain ends; a loop gives no target and says so.
TEST_F(CliStoreTest, RedirectChainsAreFollowedToTheirEnd) {
  StartEngine();
  const ProcessResult run = Search("/chains", {"--resolve", "kw"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "Chain\t" + nginx_->Address("/link?url=hop1") +
                         "\thttp://target.example/end?a=1&b=2\n"
                         "Loop\t" +
                         nginx_->Address("/link?url=loop1") + "\t\n");
  EXPECT_EQ(run.err, "jichuan-search: no target for " + nginx_->Address("/link?url=loop1") +
                         ": the engine's links led on to one another 5 times without reaching a "
                         "target.\n");
}

TEST_F(CliStoreTest, FeedHoldsTheLatestFirstSeenAndStaysAsItWasAfterAQuietRun) {
  StartEngine();
  if (RunIn(dir_, "/usr/bin/python3", {"-c", "import feedparser"}).status != 0) {
    GTEST_SKIP() << "Debian's python3-feedparser reads the feed";
  }
  // The feed named is a link into a web root: the file there is written.
  fs::create_directory(dir_ / "www");
  const fs::path feed = dir_ / "www" / "brands.atom";
  fs::create_symlink(feed, dir_ / "new.atom");
  const std::vector<std::string> watch = {"--new", "--feed", (dir_ / "new.atom").string(),
                                          "--keywords"};
  auto search = [&](const std::vector<std::string>& keywords) {
    std::vector<std::string> args = watch;
    args.push_back(KeywordFile("brands.txt", keywords));
    return Search("/s", args);
  };
  ASSERT_EQ(search({"k1", "k2"}).status, 0);
  const std::vector<std::string> first = FeedEntries(dir_, feed);
  ASSERT_EQ(first.size(), 4u) << first.front();
  std::set<std::string> ids;
  std::set<std::string> titles;
  for (const std::string& entry : first) {
    const std::vector<std::string> fields = TabFields(entry);
    ASSERT_EQ(fields.size(), 4u) << entry;
    ids.insert(fields[0]);
    titles.insert(fields[2]);
    EXPECT_EQ(fields[1], "http://r.example/" + fields[2].substr(0, 2) +
                             (fields[2].ends_with("one") ? "/1" : "/2"));
    EXPECT_TRUE(fields[3].starts_with(UtcDate(0) + "T")) << entry;
  }
  EXPECT_EQ(ids.size(), 4u);
  EXPECT_EQ(titles, (std::set<std::string>{"k1 one", "k1 two", "k2 one", "k2 two"}));
  EXPECT_TRUE(fs::is_symlink(dir_ / "new.atom"));
  EXPECT_EQ(FeedTitleOf(dir_, feed), "jichuan-search: brands.txt, results first seen");
  fs::permissions(feed, fs::perms(0640));

  // Nothing new: the feed is the same file, untouched.
  const std::string bytes = ReadWholeFile(feed);
  const fs::file_time_type written = fs::last_write_time(feed);
  const ProcessResult quiet = search({"k2", "k1"});
  EXPECT_EQ(quiet.out, "");
  EXPECT_EQ(ReadWholeFile(feed), bytes);
  EXPECT_EQ(fs::last_write_time(feed), written);

  // New results come first; the earlier entries keep their ids.
  ASSERT_EQ(search({"k1", "k3"}).status, 0);
  const std::vector<std::string> later = FeedEntries(dir_, feed);
  ASSERT_EQ(later.size(), 6u) << later.front();
  EXPECT_TRUE(fs::is_symlink(dir_ / "new.atom"));
  EXPECT_EQ(fs::status(feed).permissions(), fs::perms(0640));
  std::set<std::string> newest = {TabFields(later[0])[2], TabFields(later[1])[2]};
  EXPECT_EQ(newest, (std::set<std::string>{"k3 one", "k3 two"}));
  for (size_t i = 2; i < later.size(); ++i) EXPECT_EQ(ids.count(TabFields(later[i])[0]), 1u);
}

// Each run says in the store how it ended, with the engine it asked and its
// options; an interrupted run still writes the feed of what it recorded.
TEST_F(CliStoreTest, RecordsHowEachRunEnded) {
  StartEngine();
  if (!fs::exists("/usr/bin/sqlite3")) GTEST_SKIP() << "the sqlite3 shell reads the runs";
  EXPECT_EQ(Search("/s", {"kw"}).status, 0);
  EXPECT_EQ(Search("/nowhere", {"kw"}).status, 1);
  const ProcessResult blocked = Search("/blocked", {"--resolve", "kw"});
  EXPECT_EQ(blocked.status, 3) << blocked.err;
  // Rows that cannot reach standard output, a full disk, fail the run, and
  // the system's reason is given.
  std::ofstream(dir_ / "in") << "";
  EXPECT_EQ(test_support::RunProgram(JICHUAN_SEARCH_BINARY,
                                     {"--engine", Engine("/s"), "--store", Store(), "kw"},
                                     dir_ / "in", "/dev/full", dir_ / "err"),
            1);
  EXPECT_EQ(ReadWholeFile(dir_ / "err"),
            "jichuan-search: cannot write the rows to standard output: No space left on device\n");

  std::vector<std::string> keywords;
  for (int n = 10; n < 30; ++n) keywords.push_back("kw" + std::to_string(n));
  const fs::path feed = dir_ / "f.atom";
  RunningProgram program(dir_, JICHUAN_SEARCH_BINARY,
                         {"--engine", Engine("/s"), "--store", Store(), "--delay", "0.3", "--feed",
                          feed.string(), "--keywords", KeywordFile("k.txt", keywords)});
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(program.WaitForOutput("kw11 two", milliseconds(20'000))) << program.Err();
  program.Signal(SIGINT);
  ASSERT_EQ(program.Wait(milliseconds(20'000)), 130) << program.Err();
  const size_t rows = Lines(program.Out()).size();
  const std::string entries = ReadWholeFile(feed);
  size_t entry_count = 0;
  for (size_t at = entries.find("<entry>"); at != std::string::npos;
       at = entries.find("<entry>", at + 1)) {
    ++entry_count;
  }
  // Two of the first run and those written; the blocked page's row was
  // never written, nor recorded.
  EXPECT_EQ(entry_count, 2 + rows) << entries;
  EXPECT_EQ(Lines(List().out).size(), 2 + rows);

  const ProcessResult runs = Sqlite(Store(), "SELECT outcome, engine FROM runs ORDER BY run;");
  EXPECT_EQ(runs.out, "done|" + Engine("/s") + "\nfailed|" + Engine("/nowhere") + "\nblocked|" +
                          Engine("/blocked") + "\nfailed|" + Engine("/s") + "\ninterrupted|" +
                          Engine("/s") + "\n")
      << runs.err;
  const ProcessResult options = Sqlite(Store(), "SELECT options FROM runs WHERE run = 3;");
  EXPECT_EQ(options.out, "--engine '" + Engine("/blocked") + "' --store " + Store() +
                             " --delay 0 --resolve kw\n");
}

// Killed at any moment, the store opens whole and holds every page whose
// rows were written.
TEST_F(CliStoreTest, KillNineLeavesAWholeStoreWithTheFinishedPages) {
  StartEngine();
  if (!fs::exists("/usr/bin/sqlite3")) GTEST_SKIP() << "the sqlite3 shell checks the store";
  std::vector<std::string> keywords;
  for (int n = 10; n < 30; ++n) keywords.push_back("kw" + std::to_string(n));
  RunningProgram program(dir_, JICHUAN_SEARCH_BINARY,
                         {"--engine", Engine("/s"), "--store", Store(), "--delay", "0.2",
                          "--keywords", KeywordFile("k.txt", keywords)});
  ASSERT_TRUE(program.Started());
  ASSERT_TRUE(program.WaitForOutput("kw13 two", milliseconds(20'000))) << program.Err();
  program.Signal(SIGKILL);
  ASSERT_EQ(program.Wait(milliseconds(10'000)), 128 + SIGKILL);

  const ProcessResult integrity = Sqlite(Store(), "PRAGMA integrity_check;");
  EXPECT_EQ(integrity.out, "ok\n") << integrity.err;
  const ProcessResult listed = List();
  ASSERT_EQ(listed.status, 0) << listed.err;
  std::set<std::string> stored;
  for (const std::string& line : Lines(listed.out)) stored.insert(TabFields(line)[0]);
  const std::string out = program.Out();
  const std::vector<std::string> written = Lines(out.substr(0, out.rfind('\n') + 1));
  ASSERT_GE(written.size(), 8u);
  for (const std::string& line : written) EXPECT_EQ(stored.count(TabFields(line)[0]), 1u) << line;
}

// The titles of the rows a run wrote (TSV), each once.
std::multiset<std::string> Titles(const std::string& out) {
  std::multiset<std::string> titles;
  for (const std::string& line : Lines(out)) titles.insert(TabFields(line)[0]);
  return titles;
}

// The titles /s gives for keywords kwFIRST to kwLAST.
std::multiset<std::string> AllTitles(int first, int last) {
  std::multiset<std::string> titles;
  for (int n = first; n <= last; ++n) {
    titles.insert("kw" + std::to_string(n) + " one");
    titles.insert("kw" + std::to_string(n) + " two");
  }
  return titles;
}

// A run whose output fails, or that is killed, loses no result: what it
// recorded and never wrote is new to the next run, and runs that end
// normally write each result once.
TEST_F(CliStoreTest, OutputThatFailsOrAKillLosesNoResult) {
  StartEngine();
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "/dev/full stands for a full disk";
  std::vector<std::string> keywords;
  std::multiset<std::string> printed;
  // Each time a list longer by ten keywords, so that the full disk has rows
  // to refuse.
  for (int last = 19; last <= 29; last += 10) {
    for (int n = last - 9; n <= last; ++n) keywords.push_back("kw" + std::to_string(n));
    const std::string list = KeywordFile("k.txt", keywords);
    const ProcessResult full = RunIn(
        dir_, "/bin/sh",
        {"-c", std::string(JICHUAN_SEARCH_BINARY) + " --engine '" + Engine("/s") + "' --store " +
                   Store() + " --delay 0 --new --keywords " + list + " > /dev/full"});
    EXPECT_NE(full.status, 0) << full.err;
    const ProcessResult next = Search("/s", {"--new", "--keywords", list});
    EXPECT_EQ(next.status, 0) << next.err;
    const std::multiset<std::string> titles = Titles(next.out);
    EXPECT_EQ(titles, AllTitles(last - 9, last)) << next.out;
    printed.insert(titles.begin(), titles.end());
  }

  // Killed at moments that fall between its pages and within them.
  for (int n = 30; n < 60; ++n) keywords.push_back("kw" + std::to_string(n));
  const std::string longer = KeywordFile("k.txt", keywords);
  for (int round = 0; round < 4; ++round) {
    RunningProgram program(dir_, JICHUAN_SEARCH_BINARY,
                           {"--engine", Engine("/s"), "--store", Store(), "--delay", "0.05",
                            "--new", "--keywords", longer},
                           "killed" + std::to_string(round));
    ASSERT_TRUE(program.Started());
    program.WaitForOutput(" one", milliseconds(20'000));
    std::this_thread::sleep_for(milliseconds(40 * round));
    program.Signal(SIGKILL);
    ASSERT_EQ(program.Wait(milliseconds(10'000)), 128 + SIGKILL);
    const std::string out = program.Out();
    const std::multiset<std::string> titles = Titles(out.substr(0, out.rfind('\n') + 1));
    printed.insert(titles.begin(), titles.end());
  }
  const ProcessResult rest = Search("/s", {"--new", "--keywords", longer});
  EXPECT_EQ(rest.status, 0) << rest.err;
  const std::multiset<std::string> rest_titles = Titles(rest.out);
  printed.insert(rest_titles.begin(), rest_titles.end());
  const std::multiset<std::string> every = AllTitles(10, 59);
  for (const std::string& title : every) EXPECT_GE(printed.count(title), 1u) << title;
  EXPECT_EQ(Search("/s", {"--new", "--keywords", longer}).out, "") << "all announced";
}

// A reader that stops early (a closed pipe): the next run writes every
// result of the pages the first never wrote whole, which the store tells
// apart from those it did.
TEST_F(CliStoreTest, ClosedPipeLeavesTheUnwrittenPagesNew) {
  StartEngine();
  if (!fs::exists("/usr/bin/sqlite3")) GTEST_SKIP() << "the sqlite3 shell reads the runs";
  std::vector<std::string> keywords;
  for (int n = 10; n < 30; ++n) keywords.push_back("kw" + std::to_string(n));
  const std::string list = KeywordFile("k.txt", keywords);
  const ProcessResult head = RunIn(
      dir_, "/bin/sh",
      {"-c", std::string(JICHUAN_SEARCH_BINARY) + " --engine '" + Engine("/s") + "' --store " +
                 Store() + " --delay 0.05 --new --keywords " + list + " | head -3"});
  ASSERT_EQ(Lines(head.out).size(), 3u) << head.out << head.err;
  const ProcessResult written =
      Sqlite(Store(), "SELECT title_text FROM results WHERE delivered_run = 1 ORDER BY result;");
  ASSERT_EQ(written.status, 0) << written.err;
  const std::vector<std::string> written_lines = Lines(written.out);
  const std::multiset<std::string> first(written_lines.begin(), written_lines.end());
  for (const std::string& title : Titles(head.out)) EXPECT_EQ(first.count(title), 1u) << title;
  EXPECT_LT(first.size(), 40u);

  const ProcessResult next = Search("/s", {"--new", "--keywords", list});
  EXPECT_EQ(next.status, 0) << next.err;
  std::multiset<std::string> expected = AllTitles(10, 29);
  for (const std::string& title : first) expected.erase(title);
  EXPECT_EQ(Titles(next.out), expected) << next.out;
}

// The links of the feed's entries as feedparser reads them, or why not.
std::set<std::string> FeedLinks(const fs::path& dir, const fs::path& path) {
  const ProcessResult read = RunIn(dir, "/usr/bin/python3",
                                   {"-c",
                                    "import feedparser, sys\nfeed = feedparser.parse(sys.argv[1])\n"
                                    "print('bozo' if feed.bozo else 'well-formed')\n"
                                    "for e in feed.entries: print(e.link)\n",
                                    path.string()});
  std::vector<std::string> lines = Lines(read.out);
  if (read.status != 0 || lines.empty() || lines[0] != "well-formed") return {read.out + read.err};
  return {lines.begin() + 1, lines.end()};
}

// A quiet day leaves the feed file alone though its pages' advertisements
// come under new redirect links and titles break their lines otherwise; an
// entry keeps its result's first sighting.
TEST_F(CliStoreTest, QuietDayLeavesTheFeedAloneAndEntriesKeepTheFirstSighting) {
  StartEngine();
  if (RunIn(dir_, "/usr/bin/python3", {"-c", "import feedparser"}).status != 0) {
    GTEST_SKIP() << "Debian's python3-feedparser reads the feed";
  }
  auto page = [&](const std::string& ad, const std::string& title, const std::string& extra) {
    return "<h3 class=\"t\"><a href=\"" + nginx_->Address("/baidu.php?url=" + ad) +
           "\">Spring\nSale</a></h3>\n<h3 class=\"t\"><a href=\"http://r.example/a\">" + title +
           "</a></h3>\n" + extra;
  };
  const fs::path feed = dir_ / "new.atom";
  auto watch = [&] { return Search("/changing", {"--new", "--feed", feed.string(), "kw"}); };
  nginx_->WriteFile("page.html", page("x1", "Alpha\nnews", ""));
  ASSERT_EQ(watch().status, 0);
  const std::string bytes = ReadWholeFile(feed);
  const fs::file_time_type written = fs::last_write_time(feed);
  ASSERT_EQ(FeedLinks(dir_, feed).size(), 2u) << bytes;

  nginx_->WriteFile("page.html", page("x2", "Alpha news", ""));
  const ProcessResult quiet = watch();
  EXPECT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_EQ(quiet.out, "");
  EXPECT_EQ(ReadWholeFile(feed), bytes);
  EXPECT_EQ(fs::last_write_time(feed), written);

  nginx_->WriteFile("page.html", page("x3", "Alpha\r\nnews", PageOf({"b"})));
  ASSERT_EQ(Lines(watch().out).size(), 1u);
  EXPECT_EQ(FeedLinks(dir_, feed),
            (std::set<std::string>{nginx_->Address("/baidu.php?url=x1"), "http://r.example/a",
                                   "http://r.example/b"}))
      << ReadWholeFile(feed);
  EXPECT_EQ(ReadWholeFile(feed).find("Alpha\r"), std::string::npos);
}

// A store of version 1, made by that version's program, is brought up by a
// run: its results stay known, and the sqlite3 shell reads the file.
TEST_F(CliStoreTest, StoreOfVersionOneIsBroughtUpAndStaysReadable) {
  StartEngine();
  if (!fs::exists("/usr/bin/sqlite3")) GTEST_SKIP() << "the sqlite3 shell reads the store";
  fs::copy_file(fs::path(JICHUAN_SOURCE_DIR) / "tests" / "store_version1.sqlite", Store());
  nginx_->WriteFile("page.html", PageOf({"a", "b", "d"}));
  const ProcessResult search = Search("/changing", {"--new", "霁川"});
  EXPECT_EQ(search.status, 0) << search.err;
  EXPECT_EQ(search.out, "d\thttp://r.example/d\n");
  const ProcessResult read =
      Sqlite(Store(), "PRAGMA user_version; SELECT group_concat(title_text, ',') FROM results;");
  EXPECT_EQ(read.out, "2\nAlpha,Beta,Gamma,d\n") << read.err;
  EXPECT_EQ(Lines(List({"霁川"}).out).size(), 4u);
}

// Two runs writing one store at once both finish, with all their rows.
TEST_F(CliStoreTest, TwoRunsAtOnceBothKeepAllTheirRows) {
  StartEngine();
  std::vector<std::string> a;
  std::vector<std::string> b;
  for (int n = 10; n < 40; ++n) {
    a.push_back("a" + std::to_string(n));
    b.push_back("b" + std::to_string(n));
  }
  auto start = [&](const std::string& name, const std::vector<std::string>& keywords) {
    return std::make_unique<RunningProgram>(
        dir_, JICHUAN_SEARCH_BINARY,
        std::vector<std::string>{"--engine", Engine("/s"), "--store", Store(), "--delay", "0.01",
                                 "--keywords", KeywordFile(name + ".txt", keywords)},
        name);
  };
  const auto first = start("a", a);
  const auto second = start("b", b);
  EXPECT_EQ(first->Wait(milliseconds(60'000)), 0) << first->Err();
  EXPECT_EQ(second->Wait(milliseconds(60'000)), 0) << second->Err();
  EXPECT_EQ(Lines(first->Out()).size(), 60u);
  EXPECT_EQ(Lines(second->Out()).size(), 60u);
  EXPECT_EQ(Lines(List().out).size(), 120u);
}

// Holds the store named by its first word in a write transaction until
// killed, saying "held" once it does.
constexpr char kStoreHolder[] = R"(
import sqlite3, sys, time
store = sqlite3.connect(sys.argv[1], isolation_level=None)
store.execute("BEGIN EXCLUSIVE")
print("held", flush=True)
time.sleep(120)
)";

// A store another program holds is waited for: the wait is told once after a
// second, and Ctrl-C ends it as it ends a run.
TEST_F(CliStoreTest, WaitForAHeldStoreIsToldAndEndedByCtrlC) {
  StartEngine();
  ASSERT_EQ(Search("/s", {"kw"}).status, 0);
  RunningProgram holder(dir_, "/usr/bin/python3", {"-c", kStoreHolder, Store()}, "holder");
  ASSERT_TRUE(holder.WaitForOutput("held\n", milliseconds(10000))) << holder.Err();

  const auto started = std::chrono::steady_clock::now();
  RunningProgram run(dir_, JICHUAN_SEARCH_BINARY,
                     {"--engine", Engine("/s"), "--store", Store(), "--delay", "0", "kw"});
  const std::string waiting = "jichuan-search: waiting for the store " + Store() +
                              ", which another program is writing; Ctrl-C stops the run.\n";
  while (run.Err().find(waiting) == std::string::npos &&
         std::chrono::steady_clock::now() - started < milliseconds(10000)) {
    std::this_thread::sleep_for(milliseconds(20));
  }
  const auto told_after = std::chrono::steady_clock::now() - started;
  ASSERT_TRUE(run.Err().starts_with(waiting)) << run.Err();
  EXPECT_GE(told_after, milliseconds(900));
  std::this_thread::sleep_for(milliseconds(1500));
  EXPECT_EQ(run.Err(), waiting) << "told once";

  const auto interrupted = std::chrono::steady_clock::now();
  run.Signal(SIGINT);
  EXPECT_EQ(run.Wait(milliseconds(5000)), 130) << run.Err();
  EXPECT_LT(std::chrono::steady_clock::now() - interrupted, milliseconds(2000));
  EXPECT_EQ(run.Out(), "");
  EXPECT_NE(run.Err().find("jichuan-search: interrupted before \"kw\" was searched"),
            std::string::npos)
      << run.Err();
}

struct ForeignCase {
  std::string name;
  // Makes the file `path` in the folder `dir`.
  void (*make)(const fs::path& dir, const std::string& path);
  std::string message;
};

class CliForeignStoreTest : public CliStoreTest,
                            public ::testing::WithParamInterface<ForeignCase> {};

// A file that is not a store of ours is refused before any request, by a
// search and a listing alike, and left byte for byte as it was.
TEST_P(CliForeignStoreTest, RefusedAndLeftAsItWas) {
  if (!fs::exists("/usr/bin/sqlite3")) GTEST_SKIP() << "the sqlite3 shell makes the files";
  const std::string path = (dir_ / "notes.db").string();
  GetParam().make(dir_, path);
  const std::string bytes = ReadWholeFile(path);
  ASSERT_FALSE(bytes.empty());
  ScriptedServer engine({});
  const std::string expected = "jichuan-search: " + path + GetParam().message;

  const ProcessResult search =
      Run({"--engine", engine.Address("/s?wd="), "--store", path, "--new", "kw"});
  EXPECT_EQ(search.status, 2);
  EXPECT_TRUE(search.err.starts_with(expected)) << search.err;
  EXPECT_EQ(search.out, "");
  EXPECT_EQ(engine.ConnectionCount(), 0);
  const ProcessResult listing = Run({"--list", "--store", path});
  EXPECT_EQ(listing.status, 2);
  EXPECT_TRUE(listing.err.starts_with(expected)) << listing.err;
  EXPECT_EQ(ReadWholeFile(path), bytes);
  EXPECT_FALSE(fs::exists(path + "-wal"));
  EXPECT_FALSE(fs::exists(path + "-shm"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, CliForeignStoreTest,
    ::testing::Values(
        ForeignCase{"TextFile",
                    [](const fs::path&, const std::string& path) {
                      std::ofstream(path, std::ios::binary) << "shopping: rice, tea\n";
                    },
                    " is not a store of jichuan-search."},
        ForeignCase{"OtherProgramsDatabase",
                    [](const fs::path& dir, const std::string& path) {
                      RunIn(dir, "/usr/bin/sqlite3",
                            {path, "CREATE TABLE notes(x); INSERT INTO notes VALUES ('tea');"});
                    },
                    " is not a store of jichuan-search."},
        // A store of ours, made by a search of an empty page, then marked as
        // of a version to come.
        ForeignCase{"StoreOfANewerVersion",
                    [](const fs::path& dir, const std::string& path) {
                      ScriptedServer engine(
                          {test_support::Reply("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n")});
                      RunIn(dir, JICHUAN_SEARCH_BINARY,
                            {"--engine", engine.Address("/s?wd="), "--store", path, "kw"});
                      RunIn(dir, "/usr/bin/sqlite3", {path, "PRAGMA user_version = 99;"});
                    },
                    " is a store of a newer jichuan-search"}),
    [](const auto& info) { return info.param.name; });

struct ReadOnlyCase {
  std::string name;
  bool folder_too = false;  // the store's folder may not be written either
};

class CliReadOnlyStoreTest : public CliStoreTest,
                             public ::testing::WithParamInterface<ReadOnlyCase> {};

// A store that cannot be written stops nothing: --new still writes only the
// rows whose result it does not hold, each once, the run names the store,
// and ends with 1. The store is still read for a listing, and left as it was.
TEST_P(CliReadOnlyStoreTest, StillTellsNewFromKnownAndLists) {
  StartEngine();
  ASSERT_EQ(Search("/s", {"kw"}).status, 0);
  // The superuser writes any file: the program runs as nobody instead, and
  // the folder stays open to it unless the case closes it too.
  std::vector<std::string> as_user;
  if (geteuid() == 0) {
    if (!fs::exists("/usr/bin/setpriv")) GTEST_SKIP() << "setpriv runs the program as nobody";
    fs::permissions(dir_, fs::perms::all);
    as_user = {"--reuid=65534", "--regid=65534", "--clear-groups", JICHUAN_SEARCH_BINARY};
  } else if (GetParam().folder_too) {
    GTEST_SKIP() << "the run's own files are written in the folder: tried as the superuser";
  } else {
    fs::permissions(Store(),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  }
  auto run = [&](std::vector<std::string> args) {
    if (as_user.empty()) return Run(args);
    args.insert(args.begin(), as_user.begin(), as_user.end());
    return RunIn(dir_, "/usr/bin/setpriv", args);
  };
  const std::string bytes = ReadWholeFile(Store());

  const std::string keywords = KeywordFile("k.txt", {"kw", "kw2", "kw2"});
  // Nobody may write the folder; the test, the superuser, still writes the
  // run's own files in it.
  const auto folder_mode =
      GetParam().folder_too ? fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec
                            : fs::perms::all;
  fs::permissions(dir_, folder_mode);
  const ProcessResult search = run({"--engine", Engine("/s"), "--store", Store(), "--delay", "0",
                                    "--new", "--keywords", keywords});
  fs::permissions(dir_, fs::perms::all);
  EXPECT_EQ(search.status, 1);
  EXPECT_EQ(search.out,
            "kw2 one\thttp://r.example/kw2/1\tkw2\nkw2 two\thttp://r.example/kw2/2\tkw2\n");
  const std::vector<std::string> err = Lines(search.err);
  ASSERT_EQ(err.size(), 2u) << search.err;
  EXPECT_NE(err[0].find(Store()), std::string::npos) << err[0];
  EXPECT_EQ(err[1],
            "jichuan-search: the run goes on without recording; --new still writes only the rows "
            "whose result the store does not hold.");
  EXPECT_EQ(ReadWholeFile(Store()), bytes);

  fs::permissions(dir_, folder_mode);
  const ProcessResult listed = run({"--list", "--store", Store()});
  fs::permissions(dir_, fs::perms::all);
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(Lines(listed.out).size(), 2u) << listed.out;
  EXPECT_EQ(ReadWholeFile(Store()), bytes);
}

INSTANTIATE_TEST_SUITE_P(Places, CliReadOnlyStoreTest,
                         ::testing::Values(ReadOnlyCase{"ReadOnlyFile"},
                                           ReadOnlyCase{"ReadOnlyFolderToo", true}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace jichuan
