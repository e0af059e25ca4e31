#include "store/result_store.h"

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <algorithm>
#include <cstdio>
#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>
#include "tests/temporary_folder.h"
#ifndef _WIN32
#include "store/store_name.h"
#include "tests/loopback_port.h"
#include "tests/postgresql_cluster.h"
#endif

namespace jichuan {
namespace {

namespace fs = std::filesystem;
using std::chrono::system_clock;

// A clock the test moves by hand, starting 2026-12-16T08:30:05Z.
class HandClock {
 public:
  system_clock::time_point now = system_clock::time_point(std::chrono::seconds(1797409805));
  StoreClock Clock() {
    return [this] { return now; };
  }
  void Advance(std::chrono::seconds by) { now += by; }
};

GatheredRow Row(const char* keyword, int32_t rank, const std::string& identity,
                const char* title = "title", const char* url = "http://a/") {
  GatheredRow row;
  row.keyword = keyword;
  row.page = 1;
  row.rank = rank;
  row.title = title;
  row.url = url;
  row.identity = identity;
  return row;
}

// Runs `sql` on the file with SQLite directly, as a user's sqlite3 shell would.
void ExecuteDirectly(const fs::path& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.string().c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  const int code = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  EXPECT_EQ(code, SQLITE_OK) << (error != nullptr ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

// The first column of each row of `sql`, as text, the rows joined by ",".
std::string QueryDirectly(const fs::path& path, const std::string& sql) {
  sqlite3* db = nullptr;
  std::string answer;
  if (sqlite3_open_v2(path.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
      for (bool first = true; sqlite3_step(statement) == SQLITE_ROW; first = false) {
        const auto* text = sqlite3_column_text(statement, 0);
        if (!first) answer += ',';
        if (text != nullptr) answer += reinterpret_cast<const char*>(text);
      }
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return answer;
}

// The engines every store test runs on.
enum class Engine { kSqlite, kPostgresql };

std::string EngineName(Engine engine) {
  return engine == Engine::kSqlite ? "Sqlite" : "Postgresql";
}

// A store of one engine for one test, and SQL run on it directly, as the
// user's own client (sqlite3, psql) would. The SQL is the same for both:
// tables named without their schema, booleans cast to integers.
class StoreUnderTest {
 public:
  virtual ~StoreUnderTest() = default;
  // The name ResultStore::Open takes.
  virtual std::string Name() const = 0;
  // The first column of each row, the rows joined by ",".
  virtual std::string Query(const std::string& sql) const = 0;
  virtual void Execute(const std::string& sql) const = 0;
  // The name of another, empty store of the same engine.
  virtual std::string OtherName() const = 0;
};

class SqliteStoreUnderTest : public StoreUnderTest {
 public:
  explicit SqliteStoreUnderTest(const fs::path& folder) : folder_(folder) {}
  std::string Name() const override { return (folder_ / "s.sqlite").string(); }
  std::string Query(const std::string& sql) const override { return QueryDirectly(Name(), sql); }
  void Execute(const std::string& sql) const override { ExecuteDirectly(Name(), sql); }
  std::string OtherName() const override { return (folder_ / "other.sqlite").string(); }

 private:
  fs::path folder_;
};

#ifndef _WIN32
class PostgresqlStoreUnderTest : public StoreUnderTest {
 public:
  PostgresqlStoreUnderTest()
      : cluster_(test_support::PostgresqlCluster::Shared()), database_(cluster_.NewDatabase()) {}
  std::string Name() const override { return cluster_.SocketUri(database_); }
  std::string Query(const std::string& sql) const override {
    std::string rows = cluster_.Sql(database_, "SET search_path = jichuan; " + sql);
    std::replace(rows.begin(), rows.end(), '\n', ',');
    return rows;
  }
  void Execute(const std::string& sql) const override {
    cluster_.Sql(database_, "SET search_path = jichuan; " + sql);
  }
  std::string OtherName() const override { return cluster_.SocketUri(cluster_.NewDatabase()); }
  const std::string& Database() const { return database_; }

 private:
  test_support::PostgresqlCluster& cluster_;
  std::string database_;
};
#endif

class ResultStoreTest : public testing::Test {
 protected:
  std::string StorePath() const { return (dir_ / "s.sqlite").string(); }
  ResultStore OpenStore() { return ResultStore::Open(StorePath(), clock_.Clock()); }

  std::vector<StoredResult> ListAll(const ResultStore& store, StoredResultFilter filter = {}) {
    std::vector<StoredResult> listed;
    store.ListResults(filter, [&](const StoredResult& result) { listed.push_back(result); });
    return listed;
  }

  TemporaryFolder folder_{"jichuan-store-"};
  const fs::path dir_ = folder_.Path();
  HandClock clock_;
};

std::vector<std::string> Identities(const std::vector<StoredResult>& results) {
  std::vector<std::string> identities;
  for (const StoredResult& result : results) identities.push_back(result.identity);
  return identities;
}

// Records the rows of a page and that they were delivered, as a run that
// wrote them does.
void Deliver(ResultStore& store, int64_t run, const std::vector<GatheredRow>& rows) {
  store.RecordPage(run, rows);
  store.MarkDelivered(run, rows);
}

// A test run on every engine's store.
class EngineTest : public testing::Test {
 protected:
  virtual Engine TestedEngine() const = 0;

  void SetUp() override {
    if (TestedEngine() == Engine::kSqlite) {
      store_ = std::make_unique<SqliteStoreUnderTest>(folder_.Path());
      return;
    }
#ifndef _WIN32
    if (!test_support::PostgresqlCluster::Available()) GTEST_SKIP() << "no PostgreSQL server";
    store_ = std::make_unique<PostgresqlStoreUnderTest>();
#endif
  }

  ResultStore OpenStore() { return ResultStore::Open(store_->Name(), clock_.Clock()); }
  std::string Query(const std::string& sql) const { return store_->Query(sql); }

  std::vector<StoredResult> ListAll(const ResultStore& store, StoredResultFilter filter = {}) {
    std::vector<StoredResult> listed;
    store.ListResults(filter, [&](const StoredResult& result) { listed.push_back(result); });
    return listed;
  }

  TemporaryFolder folder_{"jichuan-store-"};
  HandClock clock_;
  std::unique_ptr<StoreUnderTest> store_;
};

class EveryEngineTest : public EngineTest, public testing::WithParamInterface<Engine> {
 protected:
  Engine TestedEngine() const override { return GetParam(); }
};

// Windows builds have no PostgreSQL store (PostgresqlStoreOnWindowsTest).
std::vector<Engine> TestedEngines() {
#ifdef _WIN32
  return {Engine::kSqlite};
#else
  return {Engine::kSqlite, Engine::kPostgresql};
#endif
}

const auto kEngines = testing::ValuesIn(TestedEngines());

INSTANTIATE_TEST_SUITE_P(Engines, EveryEngineTest, kEngines,
                         [](const testing::TestParamInfo<Engine>& info) {
                           return EngineName(info.param);
                         });

// A table of cases run on every engine's store.
template <typename Case>
class EveryEngineCaseTest : public EngineTest,
                            public testing::WithParamInterface<std::tuple<Engine, Case>> {
 protected:
  Engine TestedEngine() const override { return std::get<0>(this->GetParam()); }
  const Case& TestCase() const { return std::get<1>(this->GetParam()); }
};

// "<Engine>_<case>" for a case with a name.
template <typename Case>
std::string EngineCaseName(const testing::TestParamInfo<std::tuple<Engine, Case>>& info) {
  return EngineName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
}

TEST_P(EveryEngineTest, FirstRecordIsAllNewAndTheSamePageAgainNone) {
  ResultStore store = OpenStore();
  const std::vector<GatheredRow> page = {Row("k", 1, "a"), Row("k", 2, "b"), Row("k", 3, "c")};
  const int64_t first = store.BeginRun("http://e/", "-k k");
  EXPECT_EQ(store.RecordPage(first, page), (std::vector<bool>{true, true, true}));
  store.MarkDelivered(first, page);
  store.EndRun(first, StoredRunEnd::kDone);
  const int64_t second = store.BeginRun("http://e/", "-k k");
  EXPECT_GT(second, first);
  EXPECT_EQ(store.RecordPage(second, page), (std::vector<bool>{false, false, false}));
}

TEST_P(EveryEngineTest, ChangedPageAnswersOnlyItsNewRows) {
  ResultStore store = OpenStore();
  store.RecordPage(store.BeginRun("e", ""), std::vector{Row("k", 1, "a"), Row("k", 2, "b")});
  const int64_t run = store.BeginRun("e", "");
  EXPECT_EQ(store.RecordPage(run, std::vector{Row("k", 1, "new"), Row("k", 2, "a"),
                                              Row("k", 3, "b"), Row("k", 4, "newer")}),
            (std::vector<bool>{true, false, false, true}));
}

// A result is a keyword and an identity: the same identity under another
// keyword is another result.
TEST_P(EveryEngineTest, KeywordIsPartOfTheResult) {
  ResultStore store = OpenStore();
  store.RecordPage(store.BeginRun("e", ""), std::vector{Row("k", 1, "a")});
  const int64_t run = store.BeginRun("e", "");
  EXPECT_EQ(store.RecordPage(run, std::vector{Row("k", 1, "a"), Row("other", 1, "a")}),
            (std::vector<bool>{false, true}));
}

// Within one run a result stays new on every row that shows it, and each
// sighting counts.
TEST_P(EveryEngineTest, ResultSeenTwiceInOneRunIsNewBothTimes) {
  ResultStore store = OpenStore();
  const int64_t run = store.BeginRun("e", "");
  EXPECT_EQ(store.RecordPage(run, std::vector{Row("k", 1, "a")}), std::vector<bool>{true});
  GatheredRow again = Row("k", 1, "a");
  again.page = 2;
  EXPECT_EQ(store.RecordPage(run, std::vector{again}), std::vector<bool>{true});
  // Delivered on its first page, still this run's on the next.
  store.MarkDelivered(run, std::vector{again});
  EXPECT_EQ(store.RecordPage(run, std::vector{again}), std::vector<bool>{true});
  const auto listed = ListAll(store);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].times_seen, 3);
  EXPECT_EQ(listed[0].page, 1);
}

// The times follow each sighting; the row stays the first sighting's, so a
// feed entry keeps its link and title whatever later pages show.
TEST_P(EveryEngineTest, TimesFollowEachSightingAndTheRowIsTheFirst) {
  ResultStore store = OpenStore();
  store.RecordPage(store.BeginRun("e", ""), std::vector{Row("k", 1, "a", "old title")});
  clock_.Advance(std::chrono::hours(25));
  GatheredRow later = Row("k", 7, "a", "new title", "http://b/");
  later.target = "http://target/";
  later.advertisement = true;
  store.RecordPage(store.BeginRun("e", ""), std::vector{later});
  clock_.Advance(std::chrono::seconds(1));
  store.RecordPage(store.BeginRun("e", ""), std::vector{later});

  const auto listed = ListAll(store);
  ASSERT_EQ(listed.size(), 1u);
  const StoredResult& result = listed[0];
  EXPECT_EQ(result.first_seen, "2026-12-16T08:30:05Z");
  EXPECT_EQ(result.last_seen, "2026-12-17T09:30:06Z");
  EXPECT_EQ(result.times_seen, 3);
  EXPECT_EQ(result.rank, 1);
  EXPECT_EQ(result.title, ByteText("old title"));
  EXPECT_EQ(result.url, ByteText("http://a/"));
  EXPECT_TRUE(result.target.IsEmpty());
  EXPECT_FALSE(result.advertisement);
}

// What becomes of a result one run recorded and never delivered, when a
// later run sees it.
struct UndeliveredCase {
  const char* name;
  // Done to the store once the first run recorded the result.
  void (*then)(ResultStore& store, int64_t first_run, HandClock& clock,
               const StoreUnderTest& stored);
  bool new_to_the_later_run;
};

using UndeliveredResultTest = EveryEngineCaseTest<UndeliveredCase>;

TEST_P(UndeliveredResultTest, IsTheRecordingRunsWhileItGoesOn) {
  ResultStore store = OpenStore();
  const int64_t first = store.BeginRun("e", "");
  ASSERT_EQ(store.RecordPage(first, std::vector{Row("k", 1, "a")}), std::vector<bool>{true});
  TestCase().then(store, first, clock_, *store_);
  ResultStore other = OpenStore();
  const int64_t later = other.BeginRun("e", "");
  EXPECT_EQ(other.RecordPage(later, std::vector{Row("k", 1, "a")}),
            std::vector<bool>{TestCase().new_to_the_later_run});
  // Taken over or not, one run delivers it and then it is known to all.
  if (TestCase().new_to_the_later_run) other.MarkDelivered(later, std::vector{Row("k", 1, "a")});
  if (!TestCase().new_to_the_later_run) store.MarkDelivered(first, std::vector{Row("k", 1, "a")});
  const int64_t last = store.BeginRun("e", "");
  EXPECT_EQ(store.RecordPage(last, std::vector{Row("k", 1, "a")}), std::vector<bool>{false});
}

INSTANTIATE_TEST_SUITE_P(
    Runs, UndeliveredResultTest,
    testing::Combine(
        kEngines,
        testing::Values(
            UndeliveredCase{"RunGoesOn",
                            [](ResultStore&, int64_t, HandClock&, const StoreUnderTest&) {}, false},
            UndeliveredCase{"RunEnded",
                            [](ResultStore& store, int64_t run, HandClock&, const StoreUnderTest&) {
                              store.EndRun(run, StoredRunEnd::kFailed);
                            },
                            true},
            UndeliveredCase{"LeaseRanOut",
                            [](ResultStore&, int64_t, HandClock& clock, const StoreUnderTest&) {
                              clock.Advance(std::chrono::minutes(11));
                            },
                            true},
            UndeliveredCase{
                "LeaseRenewedByAPageRecorded",
                [](ResultStore& store, int64_t run, HandClock& clock, const StoreUnderTest&) {
                  clock.Advance(std::chrono::minutes(9));
                  store.RecordPage(run, std::vector{Row("k", 2, "b")});
                  clock.Advance(std::chrono::minutes(9));
                },
                false},
            // Killed: its process is gone, which a run of the same machine sees.
            UndeliveredCase{
                "ProcessGone",
                [](ResultStore&, int64_t run, HandClock&, const StoreUnderTest& stored) {
                  stored.Execute("UPDATE runs SET pid = 2147483000 WHERE run = " +
                                 std::to_string(run));
                },
                true},
            UndeliveredCase{
                "ProcessOfAnotherMachine",
                [](ResultStore&, int64_t run, HandClock&, const StoreUnderTest& stored) {
                  stored.Execute(
                      "UPDATE runs SET pid = 2147483000, host = 'elsewhere' "
                      "WHERE run = " +
                      std::to_string(run));
                },
                false})),
    EngineCaseName<UndeliveredCase>);

// A store written by version 1 of the tables, the small file the program of
// that version made of two runs (Alpha and Beta; then Alpha renamed and
// Gamma), comes up to this version as a run opens it: every result kept and
// announced, each as first seen, and still a SQLite file for any reader.
TEST_F(ResultStoreTest, StoreOfVersionOneIsBroughtUp) {
  fs::copy_file(fs::path(JICHUAN_SOURCE_DIR) / "tests" / "store_version1.sqlite", StorePath());
  {
    ResultStore store = OpenStore();
    const auto latest = store.LatestFirstSeen(10);
    ASSERT_EQ(latest.size(), 3u);
    EXPECT_EQ(latest[0].title, ByteText("Gamma"));
    EXPECT_EQ(latest[2].title, ByteText("Alpha")) << "the first sighting's";
    EXPECT_EQ(latest[2].times_seen, 2);
    const int64_t run = store.BeginRun("e", "");
    EXPECT_EQ(run, 3);
    GatheredRow alpha = Row("\xF6\xAB\xB4\xA8", 1, "target\t霁川\thttp://r.example/a");
    EXPECT_EQ(store.RecordPage(run, std::vector{alpha, Row("x", 1, "new")}),
              (std::vector<bool>{false, true}));
  }
  EXPECT_EQ(QueryDirectly(StorePath(), "PRAGMA user_version"), "2");
  EXPECT_EQ(QueryDirectly(StorePath(), "SELECT count(*) FROM results WHERE delivered_run = 1"),
            "2");
  EXPECT_EQ(QueryDirectly(StorePath(), "PRAGMA integrity_check"), "ok");
}

// Texts come back byte for byte, whatever bytes they hold; the UTF-8 columns
// beside them hold the same text for people.
TEST_P(EveryEngineTest, TextsKeepTheirBytesAndGainUtf8Beside) {
  ResultStore store = OpenStore();
  GatheredRow row = Row("\xC4\xFA\xBA\xC3", 1, "a");  // 您好
  row.title =
      ByteText(std::string("\xB0\xA1 \x00\x01\xFF\x81", 7));  // 啊, a zero byte, a lone lead
  row.url = "http://a/?q=\xC4\xFA";
  store.RecordPage(store.BeginRun("e", ""), std::vector{row});
  const auto listed = ListAll(store);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].keyword, row.keyword);
  EXPECT_EQ(listed[0].title, row.title);
  EXPECT_EQ(listed[0].url, row.url);
  EXPECT_TRUE(listed[0].target.IsEmpty());
  EXPECT_EQ(Query("SELECT keyword_text FROM results"), "\xE6\x82\xA8\xE5\xA5\xBD");
  EXPECT_EQ(Query("SELECT CAST(target IS NULL AS INTEGER) FROM results"), "1");
}

// The UTF-8 texts a run made for a row already are the ones the store keeps
// beside the bytes, in the result and in its sighting, rather than texts it
// makes again; an empty target stays absent all the same.
TEST_P(EveryEngineTest, Utf8TextsMadeByTheRunAreTheOnesKept) {
  ResultStore store = OpenStore();
  GatheredRow row = Row("k", 1, "a", "t", "http://a/");
  row.target = "http://t/";
  row.utf8 = RowUtf8Texts{
      .keyword = "made k", .title = "made t", .url = "made url", .target = "made target"};
  GatheredRow untargeted = Row("k", 2, "b");
  untargeted.utf8 =
      RowUtf8Texts{.keyword = "k", .title = "title", .url = "http://a/", .target = ""};
  store.RecordPage(store.BeginRun("e", ""), std::vector{row, untargeted});
  const std::string texts =
      "keyword_text || '|' || title_text || '|' || url_text || '|' || "
      "target_text FROM results WHERE rank = 1";
  EXPECT_EQ(Query("SELECT " + texts), "made k|made t|made url|made target");
  EXPECT_EQ(Query("SELECT title_text || '|' || url_text || '|' || "
                  "target_text FROM sightings WHERE rank = 1"),
            "made t|made url|made target");
  EXPECT_EQ(Query("SELECT CAST(target_text IS NULL AS INTEGER) FROM results WHERE rank = 2"), "1");
}

TEST_P(EveryEngineTest, EveryRowIsKeptAsASighting) {
  ResultStore store = OpenStore();
  const int64_t run = store.BeginRun("http://e/", "-k k --pages 2");
  store.RecordPage(run, std::vector{Row("k", 1, "a"), Row("k", 2, "a")});
  store.RecordPage(run, std::vector{Row("k", 1, "b")});
  store.EndRun(run, StoredRunEnd::kBlocked);
  EXPECT_EQ(Query("SELECT count(*) FROM sightings"), "3");
  EXPECT_EQ(Query("SELECT rank FROM sightings ORDER BY sighting"), "1,2,1");
  EXPECT_EQ(Query("SELECT engine || ' ' || options || ' ' || outcome FROM runs"),
            "http://e/ -k k --pages 2 blocked");
}

struct RunEndCase {
  const char* name;
  StoredRunEnd end;
  const char* outcome;
};

using RunEndTest = EveryEngineCaseTest<RunEndCase>;

TEST_P(RunEndTest, OutcomeIsRecordedWithItsTime) {
  ResultStore store = OpenStore();
  const int64_t run = store.BeginRun("e", "");
  clock_.Advance(std::chrono::seconds(61));
  store.EndRun(run, TestCase().end);
  EXPECT_EQ(Query("SELECT started || ' ' || ended || ' ' || outcome FROM runs"),
            std::string("2026-12-16T08:30:05Z 2026-12-16T08:31:06Z ") + TestCase().outcome);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, RunEndTest,
    testing::Combine(kEngines,
                     testing::Values(RunEndCase{"Done", StoredRunEnd::kDone, "done"},
                                     RunEndCase{"Failed", StoredRunEnd::kFailed, "failed"},
                                     RunEndCase{"Blocked", StoredRunEnd::kBlocked, "blocked"},
                                     RunEndCase{"Interrupted", StoredRunEnd::kInterrupted,
                                                "interrupted"})),
    EngineCaseName<RunEndCase>);

TEST_P(EveryEngineTest, RunThatNeverEndedKeepsNoEnd) {
  ResultStore store = OpenStore();
  store.BeginRun("e", "");
  EXPECT_EQ(Query("SELECT CAST(ended IS NULL AND outcome IS NULL AS INTEGER) FROM runs"), "1");
}

TEST_P(EveryEngineTest, EmptyPageWritesNothing) {
  ResultStore store = OpenStore();
  EXPECT_TRUE(store.RecordPage(store.BeginRun("e", ""), {}).empty());
  EXPECT_EQ(Query("SELECT count(*) FROM sightings"), "0");
}

TEST_P(EveryEngineTest, ListingIsInKeywordOrderThenFirstSeen) {
  ResultStore store = OpenStore();
  const int64_t run = store.BeginRun("e", "");
  // GBK keywords sort by their bytes unsigned: "\xB0\xA1" after plain ASCII.
  store.RecordPage(run, std::vector{Row("\xB0\xA1", 1, "gbk-1"), Row("b", 1, "b-1")});
  clock_.Advance(std::chrono::seconds(1));
  store.RecordPage(run, std::vector{Row("b", 1, "b-2"), Row("a", 1, "a-1"), Row("b", 2, "b-3")});
  clock_.Advance(std::chrono::seconds(1));
  // Seen again later: its place follows its first sighting.
  store.RecordPage(run, std::vector{Row("b", 1, "b-1")});
  EXPECT_EQ(Identities(ListAll(store)),
            (std::vector<std::string>{"a-1", "b-1", "b-2", "b-3", "gbk-1"}));
}

struct FilterCase {
  const char* name;
  std::vector<ByteText> keywords;
  std::optional<std::string> since;
  std::vector<std::string> expected;
};

using ListingFilterTest = EveryEngineCaseTest<FilterCase>;

TEST_P(ListingFilterTest, KeepsOnlyWhatTheFilterNames) {
  ResultStore store = OpenStore();
  const int64_t run = store.BeginRun("e", "");
  store.RecordPage(run, std::vector{Row("a", 1, "a-15"), Row("b", 1, "b-15")});
  clock_.Advance(std::chrono::hours(24));  // 2026-12-17
  store.RecordPage(run, std::vector{Row("a", 1, "a-16"), Row("c", 1, "c-16")});
  clock_.Advance(std::chrono::hours(24));  // 2026-12-18
  store.RecordPage(run, std::vector{Row("b", 1, "b-17")});
  StoredResultFilter filter;
  filter.keywords = TestCase().keywords;
  filter.first_seen_since = TestCase().since;
  EXPECT_EQ(Identities(ListAll(store, filter)), TestCase().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Filters, ListingFilterTest,
    testing::Combine(
        kEngines,
        testing::Values(FilterCase{"Everything", {}, {}, {"a-15", "a-16", "b-15", "b-17", "c-16"}},
                        FilterCase{"OneKeyword", {"b"}, {}, {"b-15", "b-17"}},
                        FilterCase{"KeywordsGivenOutOfOrderListInStoreOrder",
                                   {"c", "a"},
                                   {},
                                   {"a-15", "a-16", "c-16"}},
                        FilterCase{"KeywordNamedTwiceListedOnce", {"a", "a"}, {}, {"a-15", "a-16"}},
                        FilterCase{"UnknownKeyword", {"zz"}, {}, {}},
                        FilterCase{"SinceTheFirstDayIsEverything",
                                   {},
                                   "2026-12-16",
                                   {"a-15", "a-16", "b-15", "b-17", "c-16"}},
                        FilterCase{
                            "SinceADayKeepsThatDay", {}, "2026-12-17", {"a-16", "b-17", "c-16"}},
                        FilterCase{"SinceAfterTheLastDayIsNothing", {}, "2026-12-19", {}},
                        FilterCase{"KeywordAndSince", {"b"}, "2026-12-17", {"b-17"}})),
    EngineCaseName<FilterCase>);

TEST_P(EveryEngineTest, LatestFirstSeenGivesTheNewestDeliveredFirstAndAtMostCount) {
  ResultStore store = OpenStore();
  const int64_t run = store.BeginRun("e", "");
  Deliver(store, run, std::vector{Row("b", 1, "1"), Row("a", 1, "2")});
  clock_.Advance(std::chrono::seconds(1));
  Deliver(store, run, std::vector{Row("z", 1, "3"), Row("a", 1, "4")});
  clock_.Advance(std::chrono::seconds(1));
  // Seen again: no newer for that.
  Deliver(store, run, std::vector{Row("b", 1, "1")});
  // Recorded, never delivered: not in a feed.
  store.RecordPage(run, std::vector{Row("a", 1, "5")});
  EXPECT_EQ(Identities(store.LatestFirstSeen(3)), (std::vector<std::string>{"4", "3", "2"}));
  EXPECT_EQ(Identities(store.LatestFirstSeen(10)), (std::vector<std::string>{"4", "3", "2", "1"}));
  EXPECT_TRUE(store.LatestFirstSeen(0).empty());
  EXPECT_EQ(ListAll(store).size(), 5u) << "listed all the same";
}

TEST_P(EveryEngineTest, FeedIdsAreStableAndDistinct) {
  std::string feed_id;
  std::vector<std::string> entry_ids;
  {
    ResultStore store = OpenStore();
    Deliver(store, store.BeginRun("e", ""), std::vector{Row("k", 1, "a"), Row("k", 2, "b")});
    feed_id = store.FeedId();
    for (const auto& result : store.LatestFirstSeen(2)) entry_ids.push_back(result.feed_id);
  }
  EXPECT_TRUE(feed_id.starts_with("urn:uuid:")) << feed_id;
  ASSERT_EQ(entry_ids.size(), 2u);
  EXPECT_NE(entry_ids[0], entry_ids[1]);
  EXPECT_NE(entry_ids[0], feed_id);
  ResultStore reopened = OpenStore();
  EXPECT_EQ(reopened.FeedId(), feed_id);
  std::vector<std::string> again;
  for (const auto& result : reopened.LatestFirstSeen(2)) again.push_back(result.feed_id);
  EXPECT_EQ(again, entry_ids);
  EXPECT_NE(ResultStore::Open(store_->OtherName()).FeedId(), feed_id);
}

TEST_F(ResultStoreTest, NewStoreIsMarkedAsOurs) {
  OpenStore();
  EXPECT_EQ(QueryDirectly(StorePath(), "PRAGMA application_id"), std::to_string(0x4A434853));
  EXPECT_EQ(QueryDirectly(StorePath(), "PRAGMA user_version"), std::to_string(kStoreVersion));
  EXPECT_EQ(QueryDirectly(StorePath(), "PRAGMA journal_mode"), "wal");
}

TEST_F(ResultStoreTest, EmptyFileBecomesAStore) {
  WriteFileBytes(StorePath(), "");
  ResultStore store = OpenStore();
  EXPECT_EQ(store.RecordPage(store.BeginRun("e", ""), std::vector{Row("k", 1, "a")}),
            std::vector<bool>{true});
}

TEST_F(ResultStoreTest, MissingFolderIsNotMade) {
  const std::string path = (dir_ / "no" / "s.sqlite").string();
  try {
    ResultStore::Open(path);
    FAIL() << "opened";
  } catch (const ForeignStoreFailure&) {
    FAIL() << "taken as foreign";
  } catch (const StoreFailure& failure) {
    EXPECT_NE(std::string(failure.what()).find(path), std::string::npos) << failure.what();
  }
  EXPECT_FALSE(fs::exists(dir_ / "no"));
}

// Files that are not a store of ours, each refused and left as it was.
struct ForeignCase {
  const char* name;
  // Makes the file at the path.
  void (*make)(const fs::path&);
  const char* says;
};

void MakeTextFile(const fs::path& path) { WriteFileBytes(path, "notes: buy rice\n"); }
void MakeOtherProgramsDatabase(const fs::path& path) {
  ExecuteDirectly(path, "CREATE TABLE notes (text); INSERT INTO notes VALUES ('rice');");
}
void MakeOtherProgramsWalDatabase(const fs::path& path) {
  ExecuteDirectly(path,
                  "PRAGMA journal_mode = WAL; PRAGMA application_id = 7;"
                  "CREATE TABLE notes (text); INSERT INTO notes VALUES ('rice');");
}
void MakeEmptyDatabase(const fs::path& path) { ExecuteDirectly(path, "PRAGMA user_version = 1;"); }
void MakeNewerStore(const fs::path& path) {
  ResultStore::Open(path.string());
  ExecuteDirectly(path, "PRAGMA user_version = 99;");
}
void MakeStoreWithoutVersion(const fs::path& path) {
  ExecuteDirectly(path, "PRAGMA application_id = " + std::to_string(0x4A434853) + ";");
}

class ForeignFileTest : public ResultStoreTest, public testing::WithParamInterface<ForeignCase> {};

TEST_P(ForeignFileTest, IsRefusedNamedAndLeftByteForByte) {
  const fs::path path = dir_ / "notes.db";
  GetParam().make(path);
  const std::string before = ReadFileBytes(path);
  ASSERT_FALSE(before.empty());
  try {
    ResultStore::Open(path.string());
    FAIL() << "opened";
  } catch (const ForeignStoreFailure& failure) {
    const std::string message = failure.what();
    EXPECT_NE(message.find(path.string()), std::string::npos) << message;
    EXPECT_NE(message.find(GetParam().says), std::string::npos) << message;
  }
  EXPECT_EQ(ReadFileBytes(path), before);
  // Nothing beside it either: a log file SQLite makes for reading alone.
  EXPECT_FALSE(fs::exists(path.string() + "-wal"));
  EXPECT_FALSE(fs::exists(path.string() + "-shm"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, ForeignFileTest,
    testing::Values(
        ForeignCase{"TextFile", MakeTextFile, "is not a store of jichuan-search."},
        ForeignCase{"OtherProgramsDatabase", MakeOtherProgramsDatabase,
                    "is not a store of jichuan-search."},
        ForeignCase{"OtherProgramsWalDatabase", MakeOtherProgramsWalDatabase,
                    "is not a store of jichuan-search."},
        ForeignCase{"DatabaseWithoutTables", MakeEmptyDatabase,
                    "is not a store of jichuan-search."},
        ForeignCase{"StoreWithoutVersion", MakeStoreWithoutVersion,
                    "is not a store of jichuan-search."},
        ForeignCase{
            "NewerStore", MakeNewerStore,
            "is a store of a newer jichuan-search (version 99); this one reads version 2."}),
    [](const testing::TestParamInfo<ForeignCase>& info) { return std::string(info.param.name); });

// A store file nobody may write, in a folder the reader may write (as a
// user's own folder is).
class ReadOnlyStoreTest : public ResultStoreTest {
 protected:
  void SetUp() override {
    ResultStoreTest::SetUp();
    {
      ResultStore store = OpenStore();
      Deliver(store, store.BeginRun("e", ""), std::vector{Row("k", 1, "a")});
    }
    fs::permissions(StorePath(),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
#ifndef _WIN32
    if (geteuid() == 0) fs::permissions(dir_, fs::perms::all);
#else
    // Wine run by the superuser keeps the read-only attribute and still
    // writes the file; there is then no read-only store to try.
    if (std::FILE* file = std::fopen(StorePath().c_str(), "r+b")) {
      std::fclose(file);
      GTEST_SKIP() << "this system lets the user write a read-only file";
    }
#endif
    before_ = ReadFileBytes(StorePath());
  }

  // Runs `body` as a user the file's modes bind: this process, or, for the
  // superuser, whom no mode binds, a child that gives its rights up first.
  template <typename Body>
  void AsReader(Body body) {
#ifdef _WIN32
    body();
#else
    if (geteuid() != 0) return body();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      constexpr uid_t kNobody = 65534;
      if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(3);
      body();
      _exit(testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the reader's checks failed";
#endif
  }

  // Every write throws StoreFailure naming the file; the file is untouched.
  template <typename Write>
  void ExpectWriteRefused(Write write) {
    try {
      write();
      ADD_FAILURE() << "written";
    } catch (const StoreFailure& failure) {
      const std::string message = failure.what();
      EXPECT_NE(message.find("cannot write the store " + StorePath()), std::string::npos)
          << message;
    }
    EXPECT_EQ(ReadFileBytes(StorePath()), before_);
  }

  std::string before_;
};

TEST_F(ReadOnlyStoreTest, OpensForListing) {
  AsReader([&] {
    ResultStore store = OpenStore();
    EXPECT_EQ(Identities(ListAll(store)), std::vector<std::string>{"a"});
    EXPECT_EQ(store.LatestFirstSeen(5).size(), 1u);
  });
  EXPECT_EQ(ReadFileBytes(StorePath()), before_);
}

// Even in a folder nobody may write, where SQLite cannot make the log's
// files a reader needs, the store is read: listed, and asked which results
// it holds. The folder's case first, so that nothing made beside the file
// by the other is there to help it.
TEST_F(ReadOnlyStoreTest, TellsKnownResultsInAReadOnlyFolderToo) {
  const auto read_only = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                         fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
  for (const bool folder_too : {true, false}) {
    SCOPED_TRACE(folder_too ? "read-only folder" : "read-only file");
    fs::permissions(dir_, folder_too ? read_only : fs::perms::all);
    AsReader([&] {
      ResultStore store = OpenStore();
      EXPECT_FALSE(store.CanWrite());
      EXPECT_EQ(
          store.KnownResults(std::vector{Row("k", 1, "a"), Row("k", 2, "b"), Row("j", 1, "a")}),
          (std::vector<bool>{true, false, false}));
      EXPECT_EQ(Identities(ListAll(store)), std::vector<std::string>{"a"});
    });
  }
  fs::permissions(dir_, fs::perms::all);
  EXPECT_EQ(ReadFileBytes(StorePath()), before_);
}

TEST_F(ReadOnlyStoreTest, RefusesEachWrite) {
  AsReader([&] {
    ResultStore store = OpenStore();
    ExpectWriteRefused([&] { store.BeginRun("e", ""); });
    ExpectWriteRefused([&] { store.RecordPage(1, std::vector{Row("k", 1, "b")}); });
    ExpectWriteRefused([&] { store.MarkDelivered(1, std::vector{Row("k", 1, "a")}); });
    ExpectWriteRefused([&] { store.EndRun(1, StoredRunEnd::kDone); });
  });
}

// Two runs on one store at once, each in its own connection, both finish with
// every row.
TEST_P(EveryEngineTest, TwoRunsAtOnceBothKeepAllTheirRows) {
  constexpr int kPages = 40;
  constexpr int kRows = 10;
  auto gather = [&](const std::string& keyword) {
    ResultStore store = ResultStore::Open(store_->Name());
    const int64_t run = store.BeginRun("e", keyword);
    for (int page = 1; page <= kPages; ++page) {
      std::vector<GatheredRow> rows;
      for (int rank = 1; rank <= kRows; ++rank) {
        rows.push_back(
            Row(keyword.c_str(), rank, std::to_string(page) + "." + std::to_string(rank)));
        rows.back().page = page;
      }
      store.RecordPage(run, rows);
    }
    store.EndRun(run, StoredRunEnd::kDone);
  };
  std::exception_ptr failures[2];
  std::thread first([&] {
    try {
      gather("one");
    } catch (...) {
      failures[0] = std::current_exception();
    }
  });
  std::thread second([&] {
    try {
      gather("two");
    } catch (...) {
      failures[1] = std::current_exception();
    }
  });
  first.join();
  second.join();
  for (const auto& failure : failures) {
    if (failure) {
      try {
        std::rethrow_exception(failure);
      } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
      }
    }
  }
  ResultStore store = OpenStore();
  for (const char* keyword : {"one", "two"}) {
    StoredResultFilter filter;
    filter.keywords = {keyword};
    EXPECT_EQ(ListAll(store, filter).size(), static_cast<size_t>(kPages * kRows)) << keyword;
  }
  EXPECT_EQ(Query("SELECT count(*) FROM runs WHERE outcome = 'done'"), "2");
  if (GetParam() == Engine::kSqlite) {
    EXPECT_EQ(Query("PRAGMA integrity_check"), "ok");
  }
}

// Two runs that find no store both start from the one store either made.
TEST_P(EveryEngineTest, TwoRunsMakingTheStoreAtOnceShareIt) {
  std::string feed_ids[2];
  std::exception_ptr failures[2];
  std::vector<std::thread> runs;
  for (int i = 0; i < 2; ++i) {
    runs.emplace_back([&, i] {
      try {
        ResultStore store = ResultStore::Open(store_->Name());
        feed_ids[i] = store.FeedId();
        store.RecordPage(store.BeginRun("e", ""), std::vector{Row("k", 1, std::to_string(i))});
      } catch (...) {
        failures[i] = std::current_exception();
      }
    });
  }
  for (std::thread& run : runs) run.join();
  for (const auto& failure : failures) {
    if (!failure) continue;
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
    }
  }
  EXPECT_EQ(feed_ids[0], feed_ids[1]);
  // Both first seen within the same second: the listing may give either first.
  std::vector<std::string> identities = Identities(ListAll(OpenStore()));
  std::sort(identities.begin(), identities.end());
  EXPECT_EQ(identities, (std::vector<std::string>{"0", "1"}));
}

// A listing whose reader gives up halfway leaves the store as usable as before.
TEST_P(EveryEngineTest, ListingStoppedByItsReaderLeavesTheStoreUsable) {
  ResultStore store = OpenStore();
  store.RecordPage(store.BeginRun("e", ""), std::vector{Row("k", 1, "a"), Row("k", 2, "b")});
  struct Stop {};
  EXPECT_THROW(store.ListResults({}, [](const StoredResult&) { throw Stop(); }), Stop);
  EXPECT_EQ(store.RecordPage(store.BeginRun("e", ""), std::vector{Row("k", 3, "c")}),
            std::vector<bool>{true});
  EXPECT_EQ(Identities(ListAll(store)), (std::vector<std::string>{"a", "b", "c"}));
}

#ifndef _WIN32
// The PostgreSQL store's own: its mark, and schemas that are not a store of
// ours.
class PostgresqlStoreTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!test_support::PostgresqlCluster::Available()) GTEST_SKIP() << "no PostgreSQL server";
    store_.emplace();
  }
  test_support::PostgresqlCluster& Cluster() { return test_support::PostgresqlCluster::Shared(); }
  std::optional<PostgresqlStoreUnderTest> store_;
};

TEST_F(PostgresqlStoreTest, NewStoreIsMarkedAsOursInItsOwnSchema) {
  ResultStore::Open(store_->Name());
  EXPECT_EQ(store_->Query("SELECT application_id || ' ' || version FROM store"),
            std::to_string(0x4A434853) + " " + std::to_string(kStoreVersion));
  EXPECT_EQ(store_->Query("SELECT tablename FROM pg_tables WHERE schemaname = 'jichuan'"
                          " ORDER BY tablename"),
            "results,runs,sightings,store");
  EXPECT_EQ(store_->Query("SELECT count(*) FROM pg_tables WHERE schemaname = 'public'"), "0");
}

// Schemas named "jichuan" that are not a store this program reads.
struct ForeignSchemaCase {
  const char* name;
  // SQL run on the database, after a store was made there when `on_a_store`.
  bool on_a_store;
  const char* sql;
  const char* says;
};

class ForeignSchemaTest : public PostgresqlStoreTest,
                          public testing::WithParamInterface<ForeignSchemaCase> {};

TEST_P(ForeignSchemaTest, IsRefusedNamedAndLeftAsItWas) {
  if (GetParam().on_a_store) ResultStore::Open(store_->Name());
  store_->Execute(GetParam().sql);
  const std::string tables =
      "SELECT c.relname FROM pg_class c JOIN pg_namespace n"
      " ON n.oid = c.relnamespace WHERE n.nspname = 'jichuan' ORDER BY c.relname";
  const std::string before = store_->Query(tables);
  try {
    ResultStore::Open(store_->Name());
    FAIL() << "opened";
  } catch (const ForeignStoreFailure& failure) {
    const std::string message = failure.what();
    EXPECT_NE(message.find(store_->Name()), std::string::npos) << message;
    EXPECT_NE(message.find(GetParam().says), std::string::npos) << message;
  }
  EXPECT_EQ(store_->Query(tables), before) << "nothing made";
}

INSTANTIATE_TEST_SUITE_P(
    Schemas, ForeignSchemaTest,
    testing::Values(
        ForeignSchemaCase{"SchemaOfOtherTables", false,
                          "CREATE SCHEMA jichuan; CREATE TABLE jichuan.notes (text text)",
                          "is not a store of jichuan-search."},
        ForeignSchemaCase{"EmptySchema", false, "CREATE SCHEMA jichuan",
                          "is not a store of jichuan-search."},
        ForeignSchemaCase{"OtherProgramsStoreTable", false,
                          "CREATE SCHEMA jichuan; CREATE TABLE jichuan.store (id integer, name "
                          "text); INSERT INTO jichuan.store VALUES (1, 'rice')",
                          "is not a store of jichuan-search."},
        ForeignSchemaCase{"StoreWithoutItsRow", true, "DELETE FROM store",
                          "is not a store of jichuan-search."},
        ForeignSchemaCase{"OtherApplication", true, "UPDATE store SET application_id = 7",
                          "is not a store of jichuan-search."},
        ForeignSchemaCase{
            "NewerStore", true, "UPDATE store SET version = 99",
            "is a store of a newer jichuan-search (version 99); this one reads version 2."}),
    [](const testing::TestParamInfo<ForeignSchemaCase>& info) {
      return std::string(info.param.name);
    });

// A password given in the store's name opens the store over TCP, and no
// message tells it, even when the server cannot be reached.
TEST_F(PostgresqlStoreTest, PasswordInTheNameOpensAndIsNeverShown) {
  const std::string database = Cluster().NewDatabase();
  const std::string writer = Cluster().NewRole("Pw-7f3a9");
  Cluster().Sql(database, "GRANT CREATE ON DATABASE " + database + " TO " + writer);
  ResultStore store = ResultStore::Open(Cluster().TcpUri(writer, "Pw-7f3a9", database));
  EXPECT_EQ(store.RecordPage(store.BeginRun("e", ""), std::vector{Row("k", 1, "a")}),
            std::vector<bool>{true});

  struct Refused {
    const char* name;
    std::string uri;
    const char* reason;
  };
  const uint16_t closed = test_support::UnusedLoopbackPort();
  for (const Refused& refused : {
           Refused{"wrong password", Cluster().TcpUri(writer, "Pw-wrong1", database),
                   "password authentication failed"},
           Refused{"nobody listens",
                   "postgres://" + writer + ":Pw-7f3a9@127.0.0.1:" + std::to_string(closed) + "/" +
                       database,
                   "Connection refused"},
           Refused{"password as a parameter",
                   "postgresql://127.0.0.1:" + std::to_string(closed) + "/" + database +
                       "?user=" + writer + "&password=Pw-7f3a9",
                   "Connection refused"},
       }) {
    SCOPED_TRACE(refused.name);
    try {
      ResultStore::Open(refused.uri);
      ADD_FAILURE() << "opened";
    } catch (const ForeignStoreFailure& failure) {
      ADD_FAILURE() << failure.what();
    } catch (const StoreFailure& failure) {
      const std::string message = failure.what();
      EXPECT_NE(message.find("cannot open the store " + StoreNameShown(refused.uri)),
                std::string::npos)
          << message;
      EXPECT_NE(message.find(refused.reason), std::string::npos) << message;
      EXPECT_EQ(message.find("Pw-"), std::string::npos) << message;
    }
  }
}

// Another program writing the store is waited for as StoreWait says: told
// once after a second, and ended when it gives up.
TEST_F(PostgresqlStoreTest, WaitForAnotherWriterIsToldAndEndedByGivingUp) {
  ResultStore::Open(store_->Name());
  std::thread holder([&] {
    store_->Execute("BEGIN; SELECT pg_advisory_xact_lock(" + std::to_string(0x4A434853) +
                    "); SELECT pg_sleep(2); COMMIT");
  });
  while (store_->Query("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory'") != "1") {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  int told = 0;
  const auto started = std::chrono::steady_clock::now();
  ResultStore store = ResultStore::Open(
      store_->Name(), StoreWait{.long_wait = [&] { ++told; },
                                .give_up =
                                    [&] {
                                      return std::chrono::steady_clock::now() - started >
                                             std::chrono::milliseconds(1300);
                                    }});
  try {
    store.BeginRun("e", "");
    ADD_FAILURE() << "written while another program held the store";
  } catch (const StoreFailure& failure) {
    EXPECT_NE(std::string(failure.what()).find("database is locked"), std::string::npos)
        << failure.what();
  }
  EXPECT_EQ(told, 1);
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1300));
  holder.join();
  // Once the other program is done, the store is this run's again.
  EXPECT_GT(store.BeginRun("e", ""), 0);
}

// A role the schema is closed to cannot open the store: the server's
// refusal, not a schema that is not ours (which would end the run).
TEST_F(PostgresqlStoreTest, RoleKeptOutOfTheSchemaFailsTheStoreWithoutRefusingIt) {
  ResultStore::Open(store_->Name());
  const std::string stranger = Cluster().NewRole("Pw-57r4");
  const std::string uri = Cluster().TcpUri(stranger, "Pw-57r4", store_->Database());
  try {
    ResultStore::Open(uri);
    ADD_FAILURE() << "opened";
  } catch (const ForeignStoreFailure& failure) {
    ADD_FAILURE() << failure.what();
  } catch (const StoreFailure& failure) {
    EXPECT_EQ(std::string(failure.what()), "jichuan-search: cannot open the store " +
                                               StoreNameShown(uri) +
                                               ": permission denied for schema jichuan");
  }
}

// A role that may only read opens the store for reading, as a read-only
// file does: it lists and tells known results, and each write is refused.
TEST_F(PostgresqlStoreTest, RoleThatMayOnlyReadOpensForReading) {
  {
    ResultStore store = ResultStore::Open(store_->Name());
    Deliver(store, store.BeginRun("e", ""), std::vector{Row("k", 1, "a")});
  }
  const std::string reader = Cluster().NewRole("Pw-r34d");
  store_->Execute("GRANT USAGE ON SCHEMA jichuan TO " + reader +
                  "; GRANT SELECT ON ALL TABLES IN SCHEMA jichuan TO " + reader);
  const std::string uri = Cluster().TcpUri(reader, "Pw-r34d", store_->Database());
  ResultStore store = ResultStore::Open(uri);
  EXPECT_FALSE(store.CanWrite());
  EXPECT_EQ(store.KnownResults(std::vector{Row("k", 1, "a"), Row("k", 2, "b")}),
            (std::vector<bool>{true, false}));
  EXPECT_EQ(store.LatestFirstSeen(5).size(), 1u);
  try {
    store.BeginRun("e", "");
    ADD_FAILURE() << "written";
  } catch (const StoreFailure& failure) {
    const std::string message = failure.what();
    EXPECT_NE(message.find("cannot write the store " + StoreNameShown(uri) + ": permission denied"),
              std::string::npos)
        << message;
  }
  EXPECT_EQ(store_->Query("SELECT count(*) FROM runs"), "1");
}
#endif

#ifdef _WIN32
// Windows builds keep SQLite only: a PostgreSQL store is refused, its
// password hidden.
TEST(PostgresqlStoreOnWindowsTest, IsRefusedForWantOfAClient) {
  try {
    ResultStore::Open("postgresql://u:Pw-7f3a9@db.example/db");
    FAIL() << "opened";
  } catch (const ForeignStoreFailure& failure) {
    const std::string message = failure.what();
    EXPECT_NE(message.find("postgresql://u:***@db.example/db"), std::string::npos) << message;
    EXPECT_NE(message.find("has no PostgreSQL client"), std::string::npos) << message;
    EXPECT_EQ(message.find("Pw-"), std::string::npos) << message;
  }
}
#endif

#ifndef _WIN32
// The runs killed below are child processes made by fork.

// A store whose making was killed before it committed: its file already
// holds pages written ahead of the commit, and its journal says the file
// was empty. Such a file is a new store, not a foreign one.
TEST_F(ResultStoreTest, MakingKilledBeforeItsCommitIsMadeAgain) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    sqlite3* db = nullptr;
    sqlite3_open(StorePath().c_str(), &db);
    // A cache of a few pages spills the transaction's pages into the file
    // long before it commits.
    sqlite3_exec(db,
                 "PRAGMA cache_size = 2; BEGIN; CREATE TABLE t (v);"
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500)"
                 "INSERT INTO t SELECT randomblob(1000) FROM n;",
                 nullptr, nullptr, nullptr);
    const char byte = 1;
    if (write(ready[1], &byte, 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  ASSERT_GT(fs::file_size(StorePath()), 0u);
  ASSERT_TRUE(fs::exists(StorePath() + "-journal"));

  ResultStore store = OpenStore();
  EXPECT_EQ(store.RecordPage(store.BeginRun("e", ""), std::vector{Row("k", 1, "a")}),
            std::vector<bool>{true});
  EXPECT_EQ(QueryDirectly(StorePath(), "PRAGMA integrity_check"), "ok");
}

// A run killed at any moment: the store opens whole and holds every page
// whose recording returned. A child process records pages and tells each
// one done; it is killed after more and more of them.
TEST_P(EveryEngineTest, KillAtAnyMomentKeepsEveryFinishedPage) {
  constexpr int kRows = 10;
  int finished_pages = 0;
  for (const int pages_before_kill : {0, 1, 2, 5, 11, 23}) {
    int done[2];
    ASSERT_EQ(pipe(done), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(done[0]);
      ResultStore store = ResultStore::Open(store_->Name());
      const int64_t run = store.BeginRun("e", "");
      for (int32_t page = finished_pages + 1;; ++page) {
        std::vector<GatheredRow> rows;
        for (int rank = 1; rank <= kRows; ++rank) {
          rows.push_back(Row("k", rank, std::to_string(page) + "." + std::to_string(rank),
                             "a title long enough to fill pages of the log"));
          rows.back().page = page;
        }
        store.RecordPage(run, rows);
        if (write(done[1], &page, sizeof page) != sizeof page) _exit(1);
      }
    }
    close(done[1]);
    int32_t page = 0;
    for (int i = 0; i < pages_before_kill; ++i) {
      ASSERT_EQ(read(done[0], &page, sizeof page), static_cast<ssize_t>(sizeof page));
      finished_pages = page;
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    // Pages told done after the last one read are finished too.
    while (read(done[0], &page, sizeof page) == static_cast<ssize_t>(sizeof page)) {
      finished_pages = page;
    }
    close(done[0]);

    ResultStore store = OpenStore();
    if (GetParam() == Engine::kSqlite) {
      EXPECT_EQ(Query("PRAGMA integrity_check"), "ok");
    }
    std::set<std::string> kept;
    store.ListResults({}, [&](const StoredResult& result) { kept.insert(result.identity); });
    for (int p = 1; p <= finished_pages; ++p) {
      for (int rank = 1; rank <= kRows; ++rank) {
        const std::string identity = std::to_string(p) + "." + std::to_string(rank);
        ASSERT_TRUE(kept.contains(identity)) << identity << " after " << pages_before_kill;
      }
    }
    // A page under way when the kill came is there whole or not at all.
    EXPECT_EQ(kept.size() % kRows, 0u) << kept.size();
    finished_pages = static_cast<int>(kept.size()) / kRows;
  }
}

#endif

}  // namespace
}  // namespace jichuan
