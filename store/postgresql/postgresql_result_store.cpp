#include "store/postgresql/postgresql_result_store.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>

#include "search/code_page.h"
#include "store/postgresql/postgresql_database.h"
#include "store/run_process.h"
#include "store/store_name.h"
#include "store/stored_values.h"

namespace jichuan {

namespace {

// Two runs on one store take turns page by page, as with SQLite: minutes of
// waiting, never a failure at once.
constexpr std::chrono::minutes kWriteWait(10);

// The tables of docs/store.md in their own schema, at this version. Times
// are compared as text, byte by byte whatever the database's collation.
constexpr const char* kCreateTables = R"sql(
CREATE SCHEMA jichuan;
CREATE TABLE jichuan.store (
  id integer PRIMARY KEY CHECK (id = 1),
  application_id bigint NOT NULL,
  version integer NOT NULL,
  uuid text NOT NULL,
  created text COLLATE "C" NOT NULL
);
CREATE TABLE jichuan.runs (
  run bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  started text COLLATE "C" NOT NULL,
  ended text COLLATE "C",
  outcome text CHECK (outcome IN ('done', 'failed', 'blocked', 'interrupted')),
  engine text NOT NULL,
  options text NOT NULL,
  host text,
  pid bigint,
  lease text COLLATE "C"
);
CREATE TABLE jichuan.results (
  result bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  keyword bytea NOT NULL,
  keyword_text text NOT NULL,
  identity text NOT NULL,
  first_seen text COLLATE "C" NOT NULL,
  last_seen text COLLATE "C" NOT NULL,
  times_seen bigint NOT NULL,
  first_run bigint NOT NULL REFERENCES jichuan.runs (run),
  last_run bigint NOT NULL REFERENCES jichuan.runs (run),
  owner_run bigint REFERENCES jichuan.runs (run),
  delivered_run bigint REFERENCES jichuan.runs (run),
  page integer NOT NULL,
  rank integer NOT NULL,
  title bytea NOT NULL,
  url bytea NOT NULL,
  target bytea,
  advertisement integer NOT NULL,
  title_text text NOT NULL,
  url_text text NOT NULL,
  target_text text,
  UNIQUE (keyword, identity)
);
CREATE TABLE jichuan.sightings (
  sighting bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  run bigint NOT NULL REFERENCES jichuan.runs (run),
  result bigint NOT NULL REFERENCES jichuan.results (result),
  seen text COLLATE "C" NOT NULL,
  page integer NOT NULL,
  rank integer NOT NULL,
  title bytea NOT NULL,
  url bytea NOT NULL,
  target bytea,
  advertisement integer NOT NULL,
  title_text text NOT NULL,
  url_text text NOT NULL,
  target_text text
);
)sql";

// The row's columns take $6 to $14 (RowValues).
constexpr const char* kRecordResult = R"sql(
INSERT INTO jichuan.results AS r (keyword, identity, first_seen, last_seen, times_seen, first_run,
                                  last_run, owner_run, keyword_text, page, rank, title, url,
                                  target, advertisement, title_text, url_text, target_text)
VALUES ($1, $2, $3, $3, 1, $4, $4, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14)
ON CONFLICT (keyword, identity) DO UPDATE SET
  last_seen = excluded.last_seen, times_seen = r.times_seen + 1, last_run = excluded.last_run,
  owner_run = CASE
    WHEN r.delivered_run IS NULL AND r.owner_run IS DISTINCT FROM excluded.owner_run
         AND NOT EXISTS (SELECT 1 FROM jichuan.runs WHERE runs.run = r.owner_run
                         AND runs.ended IS NULL AND runs.lease > excluded.last_seen)
    THEN excluded.owner_run ELSE r.owner_run END
RETURNING result, owner_run = $4 AND (delivered_run IS NULL OR delivered_run = $4)
)sql";

// The row's columns take $4 to $12 (RowValues).
constexpr const char* kRecordSighting = R"sql(
INSERT INTO jichuan.sightings (run, result, seen, page, rank, title, url, target, advertisement,
                               title_text, url_text, target_text)
VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12)
)sql";

#define JICHUAN_STORED_RESULT_COLUMNS                                                         \
  "keyword, page, rank, title, url, target, advertisement, identity, first_seen, last_seen, " \
  "times_seen, result"

// A result's number follows the order of first seen: writers take turns
// (LockForWriting), so numbers are taken in the order of the commits.
constexpr const char* kListAll =
    "DECLARE jichuan_listing NO SCROLL CURSOR FOR SELECT " JICHUAN_STORED_RESULT_COLUMNS
    " FROM jichuan.results WHERE first_seen >= $1"
    " ORDER BY keyword, result";
constexpr const char* kListKeyword =
    "DECLARE jichuan_listing NO SCROLL CURSOR FOR SELECT " JICHUAN_STORED_RESULT_COLUMNS
    " FROM jichuan.results WHERE keyword = $1 AND first_seen >= $2"
    " ORDER BY result";
constexpr const char* kLatestFirstSeen = "SELECT " JICHUAN_STORED_RESULT_COLUMNS
                                         " FROM jichuan.results WHERE delivered_run IS NOT NULL"
                                         " ORDER BY result DESC LIMIT $1";
#undef JICHUAN_STORED_RESULT_COLUMNS

// Rows of a listing fetched at a time: a large store is read as it goes.
constexpr const char* kFetchListing = "FETCH 500 FROM jichuan_listing";

// A SQLSTATE of the class "syntax error or access rule violation" or "data
// exception": a schema "jichuan" whose tables are not ours. Not a privilege
// the role lacks (42501), which is the server's refusal, not the schema's.
bool IsForeignTable(const PostgresqlFailure& failure) {
  const std::string& state = failure.State();
  if (state == "42501") return false;
  return state.rfind("42", 0) == 0 || state.rfind("22", 0) == 0;
}

// A text as PostgreSQL takes it: valid UTF-8 without zero bytes, which a
// page's text may hold; each becomes U+FFFD.
std::string PostgresText(std::string_view utf8) {
  std::string text = Utf16ToUtf8(Utf8ToUtf16(utf8));
  for (size_t at = text.find('\0'); at != std::string::npos; at = text.find('\0', at)) {
    text.replace(at, 1, "\xEF\xBF\xBD");
  }
  return text;
}

// The columns of a row as its page gave it, in the order of both tables:
// page, rank, title, url, target, advertisement, then the texts as UTF-8.
void AddRowValues(std::vector<SqlValue>& values, const GatheredRow& row, const RowUtf8Texts& utf8) {
  const bool targeted = !row.target.IsEmpty();
  values.push_back(SqlValue::Int(row.page));
  values.push_back(SqlValue::Int(row.rank));
  values.push_back(SqlValue::Bytes(row.title.View()));
  values.push_back(SqlValue::Bytes(row.url.View()));
  values.push_back(targeted ? SqlValue::Bytes(row.target.View()) : SqlValue::Null());
  values.push_back(SqlValue::Int(row.advertisement ? 1 : 0));
  values.push_back(SqlValue::Text(PostgresText(utf8.title)));
  values.push_back(SqlValue::Text(PostgresText(utf8.url)));
  values.push_back(targeted ? SqlValue::Text(PostgresText(utf8.target)) : SqlValue::Null());
}

}  // namespace

struct PostgresqlResultStore::Connection {
  Connection(PostgresqlDatabase opened, StoreClock store_clock, StoreWait store_wait,
             std::string shown_name)
      : database(std::move(opened)),
        clock(std::move(store_clock)),
        wait(std::move(store_wait)),
        shown(std::move(shown_name)) {}

  std::string Now() const { return UtcText(clock()); }

  // The same failure with what the store was doing: "cannot write the store
  // postgresql://u:***@h/db: server closed the connection unexpectedly".
  StoreFailure Doing(std::string_view what, const PostgresqlFailure& failure) const {
    return StoreFailure(StoreProblemText(what, shown, failure.Reason()));
  }

  // Within a transaction: waits for the store until no other program
  // writes it, as SQLite's BEGIN IMMEDIATE does; the lock ends with the
  // transaction.
  void LockForWriting() {
    const auto start = std::chrono::steady_clock::now();
    bool told = false;
    const std::vector<SqlValue> key = {SqlValue::Int(kStoreApplicationId)};
    while (database.Run("SELECT pg_try_advisory_xact_lock($1)", key).Int(0, 0) == 0) {
      const auto waited = std::chrono::steady_clock::now() - start;
      if (!told && waited >= std::chrono::seconds(1) && wait.long_wait) {
        wait.long_wait();
        told = true;
      }
      if ((wait.give_up && wait.give_up()) || waited >= kWriteWait) {
        throw PostgresqlFailure("database is locked", "");
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  // Renews the run's lease once a tenth of it has passed; within the
  // caller's transaction.
  void RenewLease(int64_t run) {
    const auto now = clock();
    if (now < lease_renewed + kLeaseRenewal) return;
    database.Run("UPDATE jichuan.runs SET lease = $2 WHERE run = $1",
                 {SqlValue::Int(run), SqlValue::Text(UtcText(now + kRunLease))});
    lease_renewed = now;
  }

  StoredResult ReadResult(const SqlRows& rows, int row) const {
    StoredResult result;
    result.keyword = ByteText(std::string(rows.Bytes(row, 0)));
    result.page = static_cast<int32_t>(rows.Int(row, 1));
    result.rank = static_cast<int32_t>(rows.Int(row, 2));
    result.title = ByteText(std::string(rows.Bytes(row, 3)));
    result.url = ByteText(std::string(rows.Bytes(row, 4)));
    result.target = ByteText(std::string(rows.Bytes(row, 5)));
    result.advertisement = rows.Int(row, 6) != 0;
    result.identity = rows.Bytes(row, 7);
    result.first_seen = rows.Bytes(row, 8);
    result.last_seen = rows.Bytes(row, 9);
    result.times_seen = rows.Int(row, 10);
    result.feed_id = ResultFeedId(uuid, rows.Int(row, 11));
    return result;
  }

  PostgresqlDatabase database;
  StoreClock clock;
  StoreWait wait;
  std::string shown;
  StoreUuid uuid{};
  // The role may write every table of the store (else it only reads).
  bool can_write = true;
  std::chrono::system_clock::time_point lease_renewed;
};

namespace {

bool SchemaExists(PostgresqlDatabase& database) {
  return database.Run("SELECT count(*) FROM pg_namespace WHERE nspname = 'jichuan'").Int(0, 0) != 0;
}

// Makes the schema and its tables, unless another program made them while
// this one waited for the lock.
void CreateStoreUnlessMade(PostgresqlResultStore::Connection& c) {
  SqlTransaction transaction(c.database);
  c.LockForWriting();
  if (!SchemaExists(c.database)) {
    c.database.Execute(kCreateTables);
    c.database.Run(
        "INSERT INTO jichuan.store (id, application_id, version, uuid, created)"
        " VALUES (1, $1, $2, gen_random_uuid()::text, $3)",
        {SqlValue::Int(kStoreApplicationId), SqlValue::Int(kStoreVersion),
         SqlValue::Text(c.Now())});
  }
  transaction.Commit();
}

// Reads the store's row: throws ForeignStoreFailure unless the schema is a
// store this program reads; gives the store's id.
StoreUuid ReadStoreRow(PostgresqlResultStore::Connection& c) {
  std::optional<SqlRows> rows;
  try {
    rows.emplace(c.database.Run(
        "SELECT application_id::bigint, version::bigint, uuid::text FROM jichuan.store"
        " WHERE id = 1"));
  } catch (const PostgresqlFailure& failure) {
    if (IsForeignTable(failure)) throw NotAStoreFailure(c.shown);
    throw;
  }
  if (rows->Count() != 1 || rows->IsNull(0, 0) || rows->IsNull(0, 1) ||
      rows->Int(0, 0) != kStoreApplicationId || rows->Int(0, 1) < 1) {
    throw NotAStoreFailure(c.shown);
  }
  if (rows->Int(0, 1) > kStoreVersion) {
    throw NewerStoreFailure(c.shown, rows->Int(0, 1), kStoreVersion);
  }
  const std::optional<StoreUuid> uuid =
      rows->IsNull(0, 2) ? std::nullopt : ParseUuid(rows->Bytes(0, 2));
  if (!uuid) throw StoreFailure(StoreProblemText("read", c.shown, "its table store holds no id"));
  return *uuid;
}

// Whether the role may add and change rows in each table a run writes: a
// role granted reading alone opens the store for reading, as a read-only
// file does.
bool MayWriteEveryTable(PostgresqlDatabase& database) {
  return database
             .Run(
                 "SELECT (has_table_privilege('jichuan.runs', 'INSERT')"
                 " AND has_table_privilege('jichuan.runs', 'UPDATE')"
                 " AND has_table_privilege('jichuan.results', 'INSERT')"
                 " AND has_table_privilege('jichuan.results', 'UPDATE')"
                 " AND has_table_privilege('jichuan.sightings', 'INSERT'))::integer")
             .Int(0, 0) != 0;
}

}  // namespace

std::unique_ptr<StoreEngine> OpenPostgresqlStore(const std::string& uri, StoreClock clock,
                                                 const StoreWait& wait) {
  const std::string shown = StoreNameShown(uri);
  try {
    auto connection = std::make_unique<PostgresqlResultStore::Connection>(
        PostgresqlDatabase(uri), std::move(clock), wait, shown);
    if (!SchemaExists(connection->database)) CreateStoreUnlessMade(*connection);
    connection->uuid = ReadStoreRow(*connection);
    connection->can_write = MayWriteEveryTable(connection->database);
    return std::make_unique<PostgresqlResultStore>(std::move(connection));
  } catch (const PostgresqlFailure& failure) {
    throw StoreFailure(StoreProblemText("open", shown, failure.Reason()));
  }
}

PostgresqlResultStore::PostgresqlResultStore(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)) {}
PostgresqlResultStore::~PostgresqlResultStore() = default;

std::string PostgresqlResultStore::FeedId() const {
  return "urn:uuid:" + UuidText(connection_->uuid);
}

bool PostgresqlResultStore::CanWrite() const { return connection_->can_write; }

namespace {

// Ends the lease of each run of this machine that still holds one though its
// process is gone (killed): the results it recorded and never delivered are
// then a later run's to deliver.
void EndLeasesOfVanishedRuns(PostgresqlDatabase& database, const std::string& host,
                             const std::string& now) {
  const SqlRows live = database.Run(
      "SELECT run, pid FROM jichuan.runs WHERE ended IS NULL AND lease > $2 AND host = $1",
      {SqlValue::Text(host), SqlValue::Text(now)});
  for (int row = 0; row < live.Count(); ++row) {
    if (ProcessRuns(live.Int(row, 1))) continue;
    database.Run("UPDATE jichuan.runs SET lease = $2 WHERE run = $1",
                 {SqlValue::Int(live.Int(row, 0)), SqlValue::Text(now)});
  }
}

}  // namespace

int64_t PostgresqlResultStore::BeginRun(const std::string& engine_utf8,
                                        const std::string& options_utf8) {
  Connection& c = *connection_;
  try {
    SqlTransaction transaction(c.database);
    c.LockForWriting();
    const auto now = c.clock();
    const std::string host = PostgresText(ThisHostName());
    EndLeasesOfVanishedRuns(c.database, host, UtcText(now));
    const SqlRows inserted = c.database.Run(
        "INSERT INTO jichuan.runs (started, engine, options, host, pid, lease)"
        " VALUES ($1, $2, $3, $4, $5, $6) RETURNING run",
        {SqlValue::Text(UtcText(now)), SqlValue::Text(PostgresText(engine_utf8)),
         SqlValue::Text(PostgresText(options_utf8)), SqlValue::Text(host),
         SqlValue::Int(ThisProcessId()), SqlValue::Text(UtcText(now + kRunLease))});
    const int64_t run = inserted.Int(0, 0);
    transaction.Commit();
    c.lease_renewed = now;
    return run;
  } catch (const PostgresqlFailure& failure) {
    throw c.Doing("write", failure);
  }
}

std::vector<bool> PostgresqlResultStore::RecordPage(int64_t run,
                                                    std::span<const GatheredRow> rows) {
  std::vector<bool> first_seen_now;
  if (rows.empty()) return first_seen_now;
  first_seen_now.reserve(rows.size());
  Connection& c = *connection_;
  try {
    SqlTransaction transaction(c.database);
    c.LockForWriting();
    // Read once the store is this run's alone, as the SQLite engine does.
    const std::string now = c.Now();
    for (const GatheredRow& row : rows) {
      const RowUtf8 row_utf8(row);
      const RowUtf8Texts& utf8 = row_utf8.Texts();
      std::vector<SqlValue> values = {
          SqlValue::Bytes(row.keyword.View()), SqlValue::Text(PostgresText(row.identity)),
          SqlValue::Text(now), SqlValue::Int(run), SqlValue::Text(PostgresText(utf8.keyword))};
      AddRowValues(values, row, utf8);
      const SqlRows recorded = c.database.Run(kRecordResult, values);
      first_seen_now.push_back(recorded.Int(0, 1) != 0);
      std::vector<SqlValue> sighting = {SqlValue::Int(run), SqlValue::Int(recorded.Int(0, 0)),
                                        SqlValue::Text(now)};
      AddRowValues(sighting, row, utf8);
      c.database.Run(kRecordSighting, sighting);
    }
    c.RenewLease(run);
    transaction.Commit();
    return first_seen_now;
  } catch (const PostgresqlFailure& failure) {
    throw c.Doing("write", failure);
  }
}

void PostgresqlResultStore::MarkDelivered(int64_t run, std::span<const GatheredRow> rows) {
  if (rows.empty()) return;
  Connection& c = *connection_;
  try {
    SqlTransaction transaction(c.database);
    c.LockForWriting();
    for (const GatheredRow& row : rows) {
      c.database.Run(
          "UPDATE jichuan.results SET delivered_run = $3"
          " WHERE keyword = $1 AND identity = $2 AND delivered_run IS NULL",
          {SqlValue::Bytes(row.keyword.View()), SqlValue::Text(PostgresText(row.identity)),
           SqlValue::Int(run)});
    }
    c.RenewLease(run);
    transaction.Commit();
  } catch (const PostgresqlFailure& failure) {
    throw c.Doing("write", failure);
  }
}

void PostgresqlResultStore::EndRun(int64_t run, StoredRunEnd end) {
  Connection& c = *connection_;
  try {
    c.database.Run("UPDATE jichuan.runs SET ended = $2, outcome = $3 WHERE run = $1",
                   {SqlValue::Int(run), SqlValue::Text(c.Now()), SqlValue::Text(RunEndText(end))});
  } catch (const PostgresqlFailure& failure) {
    throw c.Doing("write", failure);
  }
}

std::vector<bool> PostgresqlResultStore::KnownResults(std::span<const GatheredRow> rows) const {
  Connection& c = *connection_;
  std::vector<bool> known;
  known.reserve(rows.size());
  try {
    for (const GatheredRow& row : rows) {
      known.push_back(c.database
                          .Run("SELECT 1 FROM jichuan.results WHERE keyword = $1 AND identity = $2",
                               {SqlValue::Bytes(row.keyword.View()),
                                SqlValue::Text(PostgresText(row.identity))})
                          .Count() != 0);
    }
  } catch (const PostgresqlFailure& failure) {
    throw c.Doing("read", failure);
  }
  return known;
}

namespace {

// Hands each row of the open cursor to `each`, a batch at a time.
void ReadListing(const PostgresqlResultStore::Connection& c, PostgresqlDatabase& database,
                 const std::function<void(const StoredResult&)>& each) {
  for (;;) {
    const SqlRows batch = database.Run(kFetchListing);
    for (int row = 0; row < batch.Count(); ++row) each(c.ReadResult(batch, row));
    if (batch.Count() == 0) return;
  }
}

}  // namespace

void PostgresqlResultStore::ListResults(
    const StoredResultFilter& filter, const std::function<void(const StoredResult&)>& each) const {
  Connection& c = *connection_;
  const SqlValue since = SqlValue::Text(filter.first_seen_since.value_or(""));
  try {
    // A cursor lives in a transaction; ended by the reader, it rolls back.
    SqlTransaction transaction(c.database);
    if (filter.keywords.empty()) {
      c.database.Run(kListAll, {since});
      ReadListing(c, c.database, each);
      return;
    }
    std::vector<std::string_view> keywords;
    for (const ByteText& keyword : filter.keywords) keywords.push_back(keyword.View());
    // string_view compares its bytes unsigned, as PostgreSQL compares bytea.
    std::sort(keywords.begin(), keywords.end());
    keywords.erase(std::unique(keywords.begin(), keywords.end()), keywords.end());
    for (const std::string_view keyword : keywords) {
      c.database.Run(kListKeyword, {SqlValue::Bytes(keyword), since});
      ReadListing(c, c.database, each);
      c.database.Execute("CLOSE jichuan_listing");
    }
  } catch (const PostgresqlFailure& failure) {
    throw c.Doing("read", failure);
  }
}

std::vector<StoredResult> PostgresqlResultStore::LatestFirstSeen(size_t count) const {
  Connection& c = *connection_;
  std::vector<StoredResult> results;
  try {
    const SqlRows latest =
        c.database.Run(kLatestFirstSeen,
                       {SqlValue::Int(static_cast<int64_t>(std::min<size_t>(count, INT64_MAX)))});
    for (int row = 0; row < latest.Count(); ++row) results.push_back(c.ReadResult(latest, row));
  } catch (const PostgresqlFailure& failure) {
    throw c.Doing("read", failure);
  }
  return results;
}

}  // namespace jichuan
