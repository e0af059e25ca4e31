// jichuan-search's store in a PostgreSQL database, through the built program,
// a local engine and the test's own cluster: what is new, the listing and
// the feed, schemas refused, a server that cannot be reached, and a
// password that never shows.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "store/store_name.h"
#include "tests/loopback_port.h"
#include "tests/nginx_server.h"
#include "tests/postgresql_cluster.h"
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
using test_support::PostgresqlCluster;
using test_support::ProcessResult;
using test_support::ReadWholeFile;
using test_support::RunIn;
using test_support::RunningProgram;
using test_support::ScriptedServer;
using test_support::TestFolder;

// /s gives two results per keyword.
constexpr char kSite[] = R"nginx(
  default_type "text/html; charset=utf-8";
  location = /s {
    return 200 '<h3 class="t"><a href="http://r.example/$arg_wd/1">$arg_wd one</a></h3>
<h3 class="t"><a href="http://r.example/$arg_wd/2">$arg_wd two</a></h3>';
  }
)nginx";

// The password of the role the tests log in as over TCP: text that must
// never show.
constexpr char kPassword[] = "Pw-7f3a9c";

class CliPostgresqlStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PostgresqlCluster::Available()) GTEST_SKIP() << "no PostgreSQL server";
    if (!NginxServer::Available()) GTEST_SKIP() << "nginx is not installed";
    dir_ = TestFolder("cli_postgresql_store_");
    database_ = Cluster().NewDatabase();
  }
  void TearDown() override {
    unsetenv("PGPASSWORD");
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  static PostgresqlCluster& Cluster() { return PostgresqlCluster::Shared(); }

  void StartEngine() { nginx_ = std::make_unique<NginxServer>(kSite); }
  std::string Engine(const std::string& path) const { return nginx_->Address(path + "?wd="); }

  // The database through the cluster's socket, trusted without a password.
  std::string Store() const { return Cluster().SocketUri(database_); }

  // The database over TCP as a role of its own, whose password the URI holds.
  std::string StoreWithPassword() {
    const std::string writer = Cluster().NewRole(kPassword);
    Cluster().Sql(database_, "GRANT CREATE ON DATABASE " + database_ + " TO " + writer);
    return Cluster().TcpUri(writer, kPassword, database_);
  }

  ProcessResult Run(const std::vector<std::string>& args) {
    return RunIn(dir_, JICHUAN_SEARCH_BINARY, args);
  }

  ProcessResult Search(const std::string& store, std::vector<std::string> args) {
    args.insert(args.begin(), {"--engine", Engine("/s"), "--store", store, "--delay", "0"});
    return Run(args);
  }

  // What the store holds, as psql prints it.
  std::string Sql(const std::string& sql) {
    return Cluster().Sql(database_, "SET search_path = jichuan; " + sql);
  }

  fs::path dir_;
  std::string database_;
  std::unique_ptr<NginxServer> nginx_;
};

// The first run all new and the next none; the listing and the feed come
// from the database.
TEST_F(CliPostgresqlStoreTest, NewListAndFeed) {
  StartEngine();
  const ProcessResult first = Search(Store(), {"--new", "kw"});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out, "kw one\thttp://r.example/kw/1\nkw two\thttp://r.example/kw/2\n");
  EXPECT_EQ(first.err, "");
  const ProcessResult again = Search(Store(), {"--new", "kw"});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out, "");

  const fs::path feed = dir_ / "f.atom";
  const ProcessResult other = Search(Store(), {"--new", "--feed", feed.string(), "other"});
  ASSERT_EQ(other.status, 0) << other.err;
  EXPECT_EQ(other.out,
            "other one\thttp://r.example/other/1\nother two\thttp://r.example/other/2\n");
  const std::string entries = ReadWholeFile(feed);
  EXPECT_NE(entries.find("other two"), std::string::npos) << entries;
  EXPECT_NE(entries.find("kw one"), std::string::npos) << entries;

  const ProcessResult listed = Run({"--list", "--store", Store()});
  ASSERT_EQ(listed.status, 0) << listed.err;
  std::vector<std::string> titles;
  for (const std::string& line : Lines(listed.out)) {
    titles.push_back(line.substr(0, line.find('\t')));
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"kw one", "kw two", "other one", "other two"}));
  const ProcessResult one = Run({"--list", "--store", Store(), "other"});
  EXPECT_EQ(Lines(one.out).size(), 2u) << one.out << one.err;
  EXPECT_EQ(Sql("SELECT count(*) FROM runs WHERE outcome = 'done'"), "3");
  EXPECT_EQ(Sql("SELECT sum(times_seen) FROM results"), "6");
}

struct ForeignSchemaCase {
  std::string name;
  // Run on the database after a search made the store there.
  std::string sql;
  std::string message;
};

class CliForeignSchemaTest : public CliPostgresqlStoreTest,
                             public ::testing::WithParamInterface<ForeignSchemaCase> {};

// A schema "jichuan" that is not a store this program reads is refused
// before any request, by a search and a listing alike.
TEST_P(CliForeignSchemaTest, RefusedBeforeAnyRequest) {
  StartEngine();
  ASSERT_EQ(Search(Store(), {"kw"}).status, 0);
  Sql(GetParam().sql);
  ScriptedServer engine({});
  const std::string expected = "jichuan-search: " + Store() + GetParam().message;

  const ProcessResult search =
      Run({"--engine", engine.Address("/s?wd="), "--store", Store(), "--new", "kw"});
  EXPECT_EQ(search.status, 2);
  EXPECT_TRUE(search.err.starts_with(expected)) << search.err;
  EXPECT_EQ(search.out, "");
  EXPECT_EQ(engine.ConnectionCount(), 0);
  const ProcessResult listing = Run({"--list", "--store", Store()});
  EXPECT_EQ(listing.status, 2);
  EXPECT_TRUE(listing.err.starts_with(expected)) << listing.err;
  EXPECT_EQ(Sql("SELECT count(*) FROM runs"), "1") << "nothing written";
}

INSTANTIATE_TEST_SUITE_P(
    Schemas, CliForeignSchemaTest,
    ::testing::Values(ForeignSchemaCase{"NewerVersion", "UPDATE store SET version = 99",
                                        " is a store of a newer jichuan-search (version 99)"},
                      ForeignSchemaCase{"SchemaWithoutTheStoreRow", "DELETE FROM store",
                                        " is not a store of jichuan-search."}),
    [](const auto& info) { return info.param.name; });

// A server that cannot be reached fails the store, not the run: every row
// is still written, the run ends with status 1, and the message gives
// libpq's reason and the store's name, its password hidden.
TEST_F(CliPostgresqlStoreTest, UnreachableServerFailsTheStoreNotTheRows) {
  StartEngine();
  const std::string store = "postgresql://writer:" + std::string(kPassword) +
                            "@127.0.0.1:" + std::to_string(test_support::UnusedLoopbackPort()) +
                            "/" + database_;
  const ProcessResult run = Search(store, {"--new", "kw"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "kw one\thttp://r.example/kw/1\nkw two\thttp://r.example/kw/2\n");
  EXPECT_TRUE(
      run.err.starts_with("jichuan-search: cannot open the store " + StoreNameShown(store) + ": "))
      << run.err;
  EXPECT_NE(run.err.find("Connection refused"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find(kPassword), std::string::npos) << run.err;
}

// The password given in the store's name, alone or joined to the option,
// is in no record, message nor resume line; the resume line leaves it out,
// for libpq to find in PGPASSWORD or ~/.pgpass.
TEST_F(CliPostgresqlStoreTest, PasswordAppearsNowhere) {
  StartEngine();
  const std::string store = StoreWithPassword();
  std::vector<std::string> keywords;
  for (int n = 10; n < 40; ++n) keywords.push_back("kw" + std::to_string(n) + "\n");
  std::string list;
  for (const std::string& keyword : keywords) list += keyword;
  std::ofstream(dir_ / "k.txt", std::ios::binary) << list;
  for (const bool joined : {false, true}) {
    SCOPED_TRACE(joined ? "--store=URI" : "--store URI");
    std::vector<std::string> args = {"--engine", Engine("/s"), "--delay",
                                     "0.3",      "--keywords", (dir_ / "k.txt").string()};
    if (joined) args.push_back("--store=" + store);
    if (!joined) args.insert(args.end(), {"--store", store});
    RunningProgram program(dir_, JICHUAN_SEARCH_BINARY, args);
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.WaitForOutput("kw11 two", milliseconds(20'000))) << program.Err();
    program.Signal(SIGINT);
    ASSERT_EQ(program.Wait(milliseconds(20'000)), 130) << program.Err();
    EXPECT_EQ(program.Err().find(kPassword), std::string::npos) << program.Err();
    const std::string resume_store =
        (joined ? "--store=" : "--store ") + StoreNameWithoutPassword(store);
    EXPECT_NE(program.Err().find("; to go on from there: "), std::string::npos) << program.Err();
    EXPECT_NE(program.Err().find(resume_store), std::string::npos) << program.Err();
  }
  const std::string options = Sql("SELECT options FROM runs ORDER BY run");
  EXPECT_EQ(options.find(kPassword), std::string::npos) << options;
  // Quoted for the shell, which "*" means something to.
  EXPECT_NE(options.find("--store '" + StoreNameShown(store) + "'"), std::string::npos) << options;
  EXPECT_NE(options.find("'--store=" + StoreNameShown(store) + "'"), std::string::npos) << options;

  // The resume line's store opens with the password from PGPASSWORD.
  setenv("PGPASSWORD", kPassword, 1);
  const ProcessResult resumed = Search(StoreNameWithoutPassword(store), {"--new", "kw10"});
  EXPECT_EQ(resumed.status, 0) << resumed.err;
  EXPECT_EQ(resumed.out, "") << "seen by the interrupted runs";
}

}  // namespace
}  // namespace jichuan
