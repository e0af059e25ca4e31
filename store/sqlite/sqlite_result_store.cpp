#include "store/sqlite/sqlite_result_store.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "search/ascii.h"
#include "search/code_page.h"
#include "search/file_name.h"
#include "store/run_process.h"
#include "store/sqlite/sqlite_database.h"
#include "store/stored_values.h"

namespace jichuan {

namespace {

// Two runs on one store take turns page by page; a page's transaction lasts
// milliseconds, but a slow disk or a long checkpoint must not fail a run.
constexpr int kBusyWaitMilliseconds = 10 * 60 * 1000;

// The tables of version 1, which version 2 (kUpgradeToVersion2) goes on
// from; docs/store.md describes each column.
constexpr const char* kStoreAndRunTables = R"sql(
CREATE TABLE store (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  uuid TEXT NOT NULL,
  created TEXT NOT NULL
);
CREATE TABLE runs (
  run INTEGER PRIMARY KEY,
  started TEXT NOT NULL,
  ended TEXT,
  outcome TEXT CHECK (outcome IN ('done', 'failed', 'blocked', 'interrupted')),
  engine TEXT NOT NULL,
  options TEXT NOT NULL
);
)sql";

// The columns of a row as its page gave it: each sighting's, and each
// result's as it was last seen.
constexpr const char* kRowColumns = R"sql(
  page INTEGER NOT NULL,
  rank INTEGER NOT NULL,
  title BLOB NOT NULL,
  url BLOB NOT NULL,
  target BLOB,
  advertisement INTEGER NOT NULL,
  title_text TEXT NOT NULL,
  url_text TEXT NOT NULL,
  target_text TEXT)sql";

constexpr const char* kResultColumns = R"sql(
  result INTEGER PRIMARY KEY,
  keyword BLOB NOT NULL,
  keyword_text TEXT NOT NULL,
  identity TEXT NOT NULL,
  first_seen TEXT NOT NULL,
  last_seen TEXT NOT NULL,
  times_seen INTEGER NOT NULL,
  first_run INTEGER NOT NULL REFERENCES runs (run),
  last_run INTEGER NOT NULL REFERENCES runs (run),)sql";

constexpr const char* kResultIndexes = R"sql(
CREATE UNIQUE INDEX results_by_identity ON results (keyword, identity);
)sql";

constexpr const char* kSightingColumns = R"sql(
  sighting INTEGER PRIMARY KEY,
  run INTEGER NOT NULL REFERENCES runs (run),
  result INTEGER NOT NULL REFERENCES results (result),
  seen TEXT NOT NULL,)sql";

std::string CreateTablesSql() {
  return std::string(kStoreAndRunTables) + "CREATE TABLE results (" + kResultColumns + kRowColumns +
         "\n);\n" + kResultIndexes + "CREATE TABLE sightings (" + kSightingColumns + kRowColumns +
         "\n);\n";
}

// Version 2: a run's process and lease, and which run is to deliver each
// result and which did. Every result of version 1 was written as it was
// recorded, so it counts as delivered by the run that first saw it; and a
// result's row becomes its first sighting's, which version 1 kept only among
// the sightings.
constexpr const char* kUpgradeToVersion2 = R"sql(
ALTER TABLE runs ADD COLUMN host TEXT;
ALTER TABLE runs ADD COLUMN pid INTEGER;
ALTER TABLE runs ADD COLUMN lease TEXT;
ALTER TABLE results ADD COLUMN owner_run INTEGER REFERENCES runs (run);
ALTER TABLE results ADD COLUMN delivered_run INTEGER REFERENCES runs (run);
UPDATE results SET owner_run = first_run, delivered_run = first_run;
UPDATE results SET (page, rank, title, url, target, advertisement, title_text, url_text,
                    target_text) =
  (SELECT page, rank, title, url, target, advertisement, title_text, url_text, target_text
   FROM sightings s WHERE s.result = results.result ORDER BY s.sighting LIMIT 1)
WHERE EXISTS (SELECT 1 FROM sightings s WHERE s.result = results.result);
PRAGMA user_version = 2;
)sql";

// Both statements take a row's columns in the order of kRowColumns, the
// result's from ?6, the sighting's from ?4 (BindRow).
constexpr int kResultRowParameter = 6;
constexpr int kSightingRowParameter = 4;

constexpr const char* kRecordResult = R"sql(
INSERT INTO results (keyword, identity, first_seen, last_seen, times_seen, first_run, last_run,
                     owner_run, keyword_text, page, rank, title, url, target, advertisement,
                     title_text, url_text, target_text)
VALUES (?1, ?2, ?3, ?3, 1, ?4, ?4, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14)
ON CONFLICT (keyword, identity) DO UPDATE SET
  last_seen = excluded.last_seen, times_seen = times_seen + 1, last_run = excluded.last_run,
  owner_run = CASE
    WHEN results.delivered_run IS NULL AND results.owner_run IS NOT excluded.owner_run
         AND NOT EXISTS (SELECT 1 FROM runs WHERE runs.run = results.owner_run
                         AND runs.ended IS NULL AND runs.lease > excluded.last_seen)
    THEN excluded.owner_run ELSE results.owner_run END
RETURNING result, owner_run = ?4 AND (delivered_run IS NULL OR delivered_run = ?4)
)sql";

constexpr const char* kMarkDelivered = R"sql(
UPDATE results SET delivered_run = ?3
WHERE keyword = ?1 AND identity = ?2 AND delivered_run IS NULL
)sql";

constexpr const char* kRenewLease = "UPDATE runs SET lease = ?2 WHERE run = ?1";

constexpr const char* kRecordSighting = R"sql(
INSERT INTO sightings (run, result, seen, page, rank, title, url, target, advertisement,
                       title_text, url_text, target_text)
VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)
)sql";

#define JICHUAN_STORED_RESULT_COLUMNS                                                         \
  "keyword, page, rank, title, url, target, advertisement, identity, first_seen, last_seen, " \
  "times_seen, result"

// A result's row is made when it is first seen, so its number follows the
// order of first seen and no index of times is kept up as rows arrive.
// Every keyword: the identity index read in keyword order.
constexpr const char* kListAll = "SELECT " JICHUAN_STORED_RESULT_COLUMNS
                                 " FROM results WHERE +first_seen >= ?1"
                                 " ORDER BY keyword, result";
constexpr const char* kListKeyword = "SELECT " JICHUAN_STORED_RESULT_COLUMNS
                                     " FROM results WHERE keyword = ?1 AND first_seen >= ?2"
                                     " ORDER BY result";
constexpr const char* kLatestFirstSeen = "SELECT " JICHUAN_STORED_RESULT_COLUMNS
                                         " FROM results WHERE delivered_run IS NOT NULL"
                                         " ORDER BY result DESC LIMIT ?1";
#undef JICHUAN_STORED_RESULT_COLUMNS

// 16 random bytes as a version 4 UUID.
StoreUuid RandomUuid(std::string_view random_bytes) {
  StoreUuid uuid{};
  std::copy_n(random_bytes.begin(), std::min(random_bytes.size(), uuid.size()), uuid.begin());
  uuid[6] = static_cast<unsigned char>((uuid[6] & 0x0F) | 0x40);
  uuid[8] = static_cast<unsigned char>((uuid[8] & 0x3F) | 0x80);
  return uuid;
}

// Throws ForeignStoreFailure unless the header's marks are those of a store
// this program reads.
void RefuseUnlessOurs(const std::string& path, int64_t application_id, int64_t version) {
  if (application_id != kStoreApplicationId || version < 1) {
    throw NotAStoreFailure(path);
  }
  if (version > kStoreVersion) throw NewerStoreFailure(path, version, kStoreVersion);
}

// The same StoreFailure with what the store was doing: "cannot read the store
// s.sqlite: disk I/O error".
StoreFailure Doing(std::string_view what, const SqliteFailure& failure) {
  return StoreFailure(StoreProblemText(what, failure.Path(), failure.Reason()));
}

// Whether the file is missing or holds no bytes: such a file becomes a new store.
bool IsMissingOrEmpty(const std::string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(PathFromUtf8Name(path), error);
  if (!error) return size == 0;
  return !std::filesystem::exists(PathFromUtf8Name(path), error) && !error;
}

// Whether the file's rollback journal says the file held no page before the
// write it was made for: that write, killed before its commit, can only have
// been the making of a store. A journal's header: 8 bytes of magic, the
// record count, the checksum nonce, then the file's size in pages, big-endian.
bool JournalSaysFileWasEmpty(const std::string& path) {
  std::ifstream journal(PathFromUtf8Name(path + "-journal"), std::ios::binary);
  unsigned char header[20] = {};
  if (!journal.read(reinterpret_cast<char*>(header), sizeof header)) return false;
  static constexpr unsigned char kMagic[8] = {0xD9, 0xD5, 0x05, 0xF9, 0x20, 0xA1, 0x63, 0xD7};
  return std::equal(std::begin(kMagic), std::end(kMagic), header) && header[16] == 0 &&
         header[17] == 0 && header[18] == 0 && header[19] == 0;
}

// A big-endian whole number of the file's header.
int64_t HeaderNumber(const unsigned char* bytes) {
  return static_cast<int64_t>(uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 |
                              uint32_t{bytes[2]} << 8 | uint32_t{bytes[3]});
}

// Refuses a file in write-ahead-log mode that is not a store this program
// reads from its header's bytes alone: SQLite makes the log and its index
// beside such a file as soon as it reads it, even for reading only, and a
// refused file gets nothing beside it. The header: "SQLite format 3\0", the
// read and write versions at 18 and 19 (2 for the log), user_version at 60
// and application_id at 68.
void RefuseByHeaderUnlessOurs(const std::string& path) {
  std::ifstream file(PathFromUtf8Name(path), std::ios::binary);
  unsigned char header[72] = {};
  if (!file.read(reinterpret_cast<char*>(header), sizeof header)) return;
  static constexpr char kMagic[] = "SQLite format 3";
  const bool sqlite = std::equal(std::begin(kMagic), std::end(kMagic), header);
  if (!sqlite || header[18] != 2 || header[19] != 2) return;
  RefuseUnlessOurs(path, HeaderNumber(header + 68), HeaderNumber(header + 60));
}

// Reads the header's marks without writing a byte: not even the journal mode
// is set before the file is known to be ours. Answers whether the file holds
// no database yet: a store whose making was killed before it committed has
// bytes until its journal is rolled back, and then none.
bool InspectExisting(const std::string& path, const BusyWait& busy) {
  RefuseByHeaderUnlessOurs(path);
  SqliteDatabase probe(path, SqliteDatabase::Access::kReadOnly);
  probe.WaitWhenBusy(busy);
  int64_t application_id = 0;
  int64_t version = 0;
  try {
    if (probe.QueryInt64("PRAGMA page_count") == 0) return true;
    application_id = probe.QueryInt64("PRAGMA application_id");
    version = probe.QueryInt64("PRAGMA user_version");
  } catch (const SqliteFailure& failure) {
    if (failure.IsNotADatabase()) throw NotAStoreFailure(path);
    // A read-only connection cannot roll a journal back; the connection
    // that makes the store again will.
    if (failure.NeedsRollback() && JournalSaysFileWasEmpty(path)) return true;
    throw;
  }
  RefuseUnlessOurs(path, application_id, version);
  return false;
}

}  // namespace

struct SqliteResultStore::Connection {
  Connection(SqliteDatabase opened, StoreClock store_clock)
      : database(std::move(opened)), clock(std::move(store_clock)) {}

  SqliteStatement& Prepared(std::optional<SqliteStatement>& slot, const char* sql) {
    if (!slot) slot.emplace(database.Prepare(sql));
    return *slot;
  }

  std::string Now() const { return UtcText(clock()); }

  // Renews the run's lease when a good part of it has passed; within the
  // caller's transaction.
  void RenewLease(int64_t run) {
    const auto now = clock();
    if (now < lease_renewed + kLeaseRenewal) return;
    SqliteStatement& renew = Prepared(renew_lease, kRenewLease);
    renew.BindInt64(1, run);
    renew.BindText(2, UtcText(now + kRunLease));
    renew.Run();
    lease_renewed = now;
  }

  StoredResult ReadResult(const SqliteStatement& row) const {
    StoredResult result;
    result.keyword = ByteText(row.ColumnBytes(0));
    result.page = static_cast<int32_t>(row.ColumnInt64(1));
    result.rank = static_cast<int32_t>(row.ColumnInt64(2));
    result.title = ByteText(row.ColumnBytes(3));
    result.url = ByteText(row.ColumnBytes(4));
    result.target = ByteText(row.ColumnBytes(5));
    result.advertisement = row.ColumnInt64(6) != 0;
    result.identity = row.ColumnBytes(7);
    result.first_seen = row.ColumnBytes(8);
    result.last_seen = row.ColumnBytes(9);
    result.times_seen = row.ColumnInt64(10);
    result.feed_id = ResultFeedId(uuid, row.ColumnInt64(11));
    return result;
  }

  SqliteDatabase database;
  StoreClock clock;
  StoreUuid uuid{};
  std::optional<SqliteStatement> begin_run;
  std::optional<SqliteStatement> record_result;
  std::optional<SqliteStatement> record_sighting;
  std::optional<SqliteStatement> end_run;
  std::optional<SqliteStatement> mark_delivered;
  std::optional<SqliteStatement> renew_lease;
  std::chrono::system_clock::time_point lease_renewed;
  std::optional<SqliteStatement> list_all;
  std::optional<SqliteStatement> list_keyword;
  std::optional<SqliteStatement> latest_first_seen;
  std::optional<SqliteStatement> known_result;
};

namespace {

// Makes the tables in a new file, or, when another program made them first,
// checks they are ours.
void CreateTablesUnlessMade(SqliteDatabase& database, const std::string& now) {
  SqliteTransaction transaction(database);
  const int64_t application_id = database.QueryInt64("PRAGMA application_id");
  const int64_t version = database.QueryInt64("PRAGMA user_version");
  const int64_t objects = database.QueryInt64("SELECT count(*) FROM sqlite_schema");
  if (application_id == 0 && version == 0 && objects == 0) {
    database.Execute(CreateTablesSql());
    database.Execute(kUpgradeToVersion2);
    database.Execute("PRAGMA application_id = " + std::to_string(kStoreApplicationId));
    SqliteStatement insert =
        database.Prepare("INSERT INTO store (id, uuid, created) VALUES (1, ?1, ?2)");
    insert.BindText(1, UuidText(RandomUuid(database.QueryBytes("SELECT randomblob(16)"))));
    insert.BindText(2, now);
    insert.Run();
  } else {
    RefuseUnlessOurs(database.Path(), application_id, version);
  }
  transaction.Commit();
}

// Brings a store of an earlier version up to this one, unless another
// program did first.
void UpgradeTables(SqliteDatabase& database) {
  if (database.QueryInt64("PRAGMA user_version") == kStoreVersion) return;
  SqliteTransaction transaction(database);
  if (database.QueryInt64("PRAGMA user_version") == 1) database.Execute(kUpgradeToVersion2);
  transaction.Commit();
}

// Setting the journal mode takes the whole file, and SQLite answers a
// connection that meets another at the same at once, without its busy wait:
// two runs that made a store together both come here at the same moment.
void UseWriteAheadLog(SqliteDatabase& database, const BusyWait& busy) {
  std::optional<SqliteFailure> last;
  const bool done = RetryWhileBusy(busy, [&] {
    try {
      database.Execute("PRAGMA journal_mode = WAL");
      return true;
    } catch (const SqliteFailure& failure) {
      if (!failure.IsBusy()) throw;
      last = failure;
      return false;
    }
  });
  if (!done) throw *last;
}

// A store in write-ahead-log mode that no connection has open has no log
// files beside it, and even a read-only connection makes them; in a folder
// it may not write to, it can only be read as a file nobody changes, which
// it is: nobody can write it there.
SqliteDatabase OpenUnchanging(const std::string& path) {
  SqliteDatabase database(path, SqliteDatabase::Access::kReadOnlyUnchanging);
  RefuseUnlessOurs(path, database.QueryInt64("PRAGMA application_id"),
                   database.QueryInt64("PRAGMA user_version"));
  return database;
}

SqliteDatabase OpenForUse(const std::string& path, const StoreClock& clock, const StoreWait& wait) {
  const BusyWait busy{kBusyWaitMilliseconds, wait.long_wait, wait.give_up};
  bool is_new = false;
  try {
    is_new = IsMissingOrEmpty(path) || InspectExisting(path, busy);
  } catch (const SqliteFailure& failure) {
    if (!failure.CannotWrite() || failure.NeedsRollback()) throw;
    return OpenUnchanging(path);
  }
  SqliteDatabase database(path, SqliteDatabase::Access::kReadWriteCreate);
  database.WaitWhenBusy(busy);
  if (is_new) {
    if (database.IsReadOnly()) {
      throw StoreFailure(StoreProblemText("create", path, "attempt to write a readonly database"));
    }
    CreateTablesUnlessMade(database, UtcText(clock()));
  }
  if (!database.IsReadOnly()) {
    // The write-ahead log lets a listing read while a run writes, and a kill
    // at any moment loses at most the transaction under way. NORMAL leaves
    // the flushing to the log's checkpoints: a flush per page would cost
    // more than the page's search against a near engine, and a killed
    // program loses nothing the system already holds; only a power cut may
    // take the last pages back, never the store's soundness.
    UseWriteAheadLog(database, busy);
    database.Execute("PRAGMA synchronous = NORMAL");
    UpgradeTables(database);
  }
  database.Execute("PRAGMA foreign_keys = ON");
  // A large store's indexes are read at random as rows arrive: more of them
  // held in memory than SQLite's 2 MiB spares the disk most reads.
  database.Execute("PRAGMA cache_size = -32768");
  return database;
}

}  // namespace

std::unique_ptr<SqliteResultStore> SqliteResultStore::Open(const std::string& path,
                                                           StoreClock clock,
                                                           const StoreWait& wait) {
  try {
    auto connection = std::make_unique<Connection>(OpenForUse(path, clock, wait), std::move(clock));
    const std::optional<StoreUuid> uuid =
        ParseUuid(connection->database.QueryBytes("SELECT uuid FROM store WHERE id = 1"));
    if (!uuid) {
      throw StoreFailure(StoreProblemText("read", path, "its table store holds no id"));
    }
    connection->uuid = *uuid;
    return std::unique_ptr<SqliteResultStore>(new SqliteResultStore(std::move(connection)));
  } catch (const SqliteFailure& failure) {
    throw Doing("open", failure);
  }
}

SqliteResultStore::SqliteResultStore(std::unique_ptr<Connection> connection)
    : connection_(std::move(connection)) {}
SqliteResultStore::~SqliteResultStore() = default;

std::string SqliteResultStore::FeedId() const { return "urn:uuid:" + UuidText(connection_->uuid); }

namespace {

// Ends the lease of each run of this machine that still holds one though its
// process is gone (killed): the results it recorded and never delivered are
// then a later run's to deliver.
void EndLeasesOfVanishedRuns(SqliteDatabase& database, const std::string& host,
                             const std::string& now) {
  SqliteStatement live = database.Prepare(
      "SELECT run, pid FROM runs WHERE ended IS NULL AND lease > ?2 AND host = ?1");
  live.BindText(1, host);
  live.BindText(2, now);
  std::vector<int64_t> vanished;
  while (live.Step()) {
    if (!ProcessRuns(live.ColumnInt64(1))) vanished.push_back(live.ColumnInt64(0));
  }
  SqliteStatement end = database.Prepare("UPDATE runs SET lease = ?2 WHERE run = ?1");
  for (const int64_t run : vanished) {
    StatementReset reset(end);
    end.BindInt64(1, run);
    end.BindText(2, now);
    end.Run();
  }
}

}  // namespace

int64_t SqliteResultStore::BeginRun(const std::string& engine_utf8,
                                    const std::string& options_utf8) {
  Connection& c = *connection_;
  try {
    SqliteTransaction transaction(c.database);
    const auto now = c.clock();
    const std::string host = ThisHostName();
    EndLeasesOfVanishedRuns(c.database, host, UtcText(now));
    SqliteStatement& insert =
        c.Prepared(c.begin_run,
                   "INSERT INTO runs (started, engine, options, host, pid, lease)"
                   " VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    insert.BindText(1, UtcText(now));
    insert.BindText(2, engine_utf8);
    insert.BindText(3, options_utf8);
    insert.BindText(4, host);
    insert.BindInt64(5, ThisProcessId());
    insert.BindText(6, UtcText(now + kRunLease));
    insert.Run();
    const int64_t run = c.database.LastInsertRowId();
    transaction.Commit();
    c.lease_renewed = now;
    return run;
  } catch (const SqliteFailure& failure) {
    throw Doing("write", failure);
  }
}

namespace {

// Binds a GBK text as its bytes at `parameter` and its UTF-8 text at
// `text_parameter`; an empty text that may be absent binds NULL to both.
void BindGbk(SqliteStatement& statement, int parameter, int text_parameter, const ByteText& text,
             const std::string& utf8, bool empty_is_absent) {
  if (empty_is_absent && text.IsEmpty()) {
    statement.BindNull(parameter);
    statement.BindNull(text_parameter);
    return;
  }
  statement.BindBlob(parameter, text.View());
  statement.BindText(text_parameter, utf8);
}

// Binds the row's columns, in the order of kRowColumns, from `first` on.
void BindRow(SqliteStatement& statement, int first, const GatheredRow& row,
             const RowUtf8Texts& utf8) {
  statement.BindInt64(first, row.page);
  statement.BindInt64(first + 1, row.rank);
  BindGbk(statement, first + 2, first + 6, row.title, utf8.title, false);
  BindGbk(statement, first + 3, first + 7, row.url, utf8.url, false);
  BindGbk(statement, first + 4, first + 8, row.target, utf8.target, true);
  statement.BindInt64(first + 5, row.advertisement ? 1 : 0);
}

}  // namespace

std::vector<bool> SqliteResultStore::RecordPage(int64_t run, std::span<const GatheredRow> rows) {
  std::vector<bool> first_seen_now;
  if (rows.empty()) return first_seen_now;
  first_seen_now.reserve(rows.size());
  Connection& c = *connection_;
  try {
    SqliteTransaction transaction(c.database);
    // Read once the store is this run's alone, so that results are numbered
    // in the order they were first seen, even with two runs at once.
    const std::string now = c.Now();
    SqliteStatement& record = c.Prepared(c.record_result, kRecordResult);
    SqliteStatement& sighting = c.Prepared(c.record_sighting, kRecordSighting);
    for (const GatheredRow& row : rows) {
      const RowUtf8 row_utf8(row);
      const RowUtf8Texts& utf8 = row_utf8.Texts();
      int64_t result = 0;
      {
        StatementReset reset(record);
        record.BindBlob(1, row.keyword.View());
        record.BindText(2, row.identity);
        record.BindText(3, now);
        record.BindInt64(4, run);
        record.BindText(5, utf8.keyword);
        BindRow(record, kResultRowParameter, row, utf8);
        record.Step();
        result = record.ColumnInt64(0);
        first_seen_now.push_back(record.ColumnInt64(1) != 0);
        // RETURNING rows are all made by the first step; the rest finishes it.
        while (record.Step()) {
        }
      }
      sighting.BindInt64(1, run);
      sighting.BindInt64(2, result);
      sighting.BindText(3, now);
      BindRow(sighting, kSightingRowParameter, row, utf8);
      sighting.Run();
    }
    c.RenewLease(run);
    transaction.Commit();
    return first_seen_now;
  } catch (const SqliteFailure& failure) {
    throw Doing("write", failure);
  }
}

void SqliteResultStore::MarkDelivered(int64_t run, std::span<const GatheredRow> rows) {
  if (rows.empty()) return;
  Connection& c = *connection_;
  try {
    SqliteTransaction transaction(c.database);
    SqliteStatement& mark = c.Prepared(c.mark_delivered, kMarkDelivered);
    for (const GatheredRow& row : rows) {
      StatementReset reset(mark);
      mark.BindBlob(1, row.keyword.View());
      mark.BindText(2, row.identity);
      mark.BindInt64(3, run);
      mark.Run();
    }
    c.RenewLease(run);
    transaction.Commit();
  } catch (const SqliteFailure& failure) {
    throw Doing("write", failure);
  }
}

void SqliteResultStore::EndRun(int64_t run, StoredRunEnd end) {
  Connection& c = *connection_;
  try {
    SqliteTransaction transaction(c.database);
    SqliteStatement& update =
        c.Prepared(c.end_run, "UPDATE runs SET ended = ?2, outcome = ?3 WHERE run = ?1");
    update.BindInt64(1, run);
    update.BindText(2, c.Now());
    update.BindText(3, RunEndText(end));
    update.Run();
    transaction.Commit();
  } catch (const SqliteFailure& failure) {
    throw Doing("write", failure);
  }
}

bool SqliteResultStore::CanWrite() const { return !connection_->database.IsReadOnly(); }

std::vector<bool> SqliteResultStore::KnownResults(std::span<const GatheredRow> rows) const {
  Connection& c = *connection_;
  std::vector<bool> known;
  known.reserve(rows.size());
  try {
    SqliteStatement& find =
        c.Prepared(c.known_result, "SELECT 1 FROM results WHERE keyword = ?1 AND identity = ?2");
    for (const GatheredRow& row : rows) {
      StatementReset reset(find);
      find.BindBlob(1, row.keyword.View());
      find.BindText(2, row.identity);
      known.push_back(find.Step());
    }
  } catch (const SqliteFailure& failure) {
    throw Doing("read", failure);
  }
  return known;
}

void SqliteResultStore::ListResults(const StoredResultFilter& filter,
                                    const std::function<void(const StoredResult&)>& each) const {
  Connection& c = *connection_;
  const std::string since = filter.first_seen_since.value_or("");
  try {
    if (filter.keywords.empty()) {
      SqliteStatement& list = c.Prepared(c.list_all, kListAll);
      StatementReset reset(list);
      list.BindText(1, since);
      while (list.Step()) each(c.ReadResult(list));
      return;
    }
    // One keyword at a time, in the order the store sorts them, reads each
    // stretch of the listing index once.
    std::vector<std::string_view> keywords;
    for (const ByteText& keyword : filter.keywords) keywords.push_back(keyword.View());
    // string_view compares its bytes unsigned, as SQLite compares BLOBs.
    std::sort(keywords.begin(), keywords.end());
    keywords.erase(std::unique(keywords.begin(), keywords.end()), keywords.end());
    SqliteStatement& list = c.Prepared(c.list_keyword, kListKeyword);
    for (const std::string_view keyword : keywords) {
      StatementReset reset(list);
      list.BindBlob(1, keyword);
      list.BindText(2, since);
      while (list.Step()) each(c.ReadResult(list));
    }
  } catch (const SqliteFailure& failure) {
    throw Doing("read", failure);
  }
}

std::vector<StoredResult> SqliteResultStore::LatestFirstSeen(size_t count) const {
  Connection& c = *connection_;
  std::vector<StoredResult> results;
  try {
    SqliteStatement& latest = c.Prepared(c.latest_first_seen, kLatestFirstSeen);
    StatementReset reset(latest);
    latest.BindInt64(1, static_cast<int64_t>(std::min<size_t>(count, INT64_MAX)));
    while (latest.Step()) results.push_back(c.ReadResult(latest));
  } catch (const SqliteFailure& failure) {
    throw Doing("read", failure);
  }
  return results;
}

}  // namespace jichuan
