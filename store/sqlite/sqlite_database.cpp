#include "store/sqlite/sqlite_database.h"

#include <sqlite3.h>

#include <cctype>
#include <chrono>
#include <climits>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>

#include "search/ascii.h"

namespace jichuan {

SqliteFailure::SqliteFailure(std::string path, int code, std::string reason)
    : StoreFailure(StoreProblemText("use", path, reason)),
      path_(std::move(path)),
      code_(code),
      reason_(std::move(reason)) {}

bool SqliteFailure::IsNotADatabase() const { return PrimaryCode() == SQLITE_NOTADB; }

bool SqliteFailure::IsBusy() const { return PrimaryCode() == SQLITE_BUSY; }

bool SqliteFailure::CannotWrite() const { return PrimaryCode() == SQLITE_READONLY; }

bool SqliteFailure::NeedsRollback() const { return code_ == SQLITE_READONLY_ROLLBACK; }

namespace {

int ByteCount(std::string_view bytes) {
  // SQLite takes int lengths; no text of ours comes near 2 GiB, but a longer
  // one must fail rather than be cut.
  return bytes.size() > static_cast<size_t>(INT_MAX) ? -1 : static_cast<int>(bytes.size());
}

using WaitClock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kBusyStep(5);
constexpr std::chrono::seconds kLongWait(1);

// One wait for a lock: when it began and whether it was told.
class BusyWaiting {
 public:
  explicit BusyWaiting(const BusyWait& busy) : busy_(busy) {}

  // Whether to try again: waits a step first, and tells the wait once it is long.
  bool GoOn() {
    const WaitClock::duration waited = WaitClock::now() - began_;
    if (waited >= std::chrono::milliseconds(busy_.milliseconds)) return false;
    if (busy_.give_up && busy_.give_up()) return false;
    if (!told_ && waited >= kLongWait) {
      told_ = true;
      if (busy_.long_wait) busy_.long_wait();
    }
    std::this_thread::sleep_for(kBusyStep);
    return !busy_.give_up || !busy_.give_up();
  }

 private:
  const BusyWait& busy_;
  WaitClock::time_point began_ = WaitClock::now();
  bool told_ = false;
};

}  // namespace

// A connection's busy wait and the wait under way.
struct SqliteDatabase::BusyState {
  BusyWait busy;
  std::optional<BusyWaiting> waiting;
};

namespace {

// SQLite's busy handler: `tries` is 0 at the first try of each wait.
int OnBusy(void* context, int tries) {
  auto* state = static_cast<SqliteDatabase::BusyState*>(context);
  if (tries == 0) state->waiting.emplace(state->busy);
  return state->waiting->GoOn() ? 1 : 0;
}

}  // namespace

bool RetryWhileBusy(const BusyWait& busy, const std::function<bool()>& attempt) {
  BusyWaiting waiting(busy);
  while (!attempt()) {
    if (!waiting.GoOn()) return false;
  }
  return true;
}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : path_(std::move(other.path_)), statement_(std::exchange(other.statement_, nullptr)) {}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
  if (this != &other) {
    sqlite3_finalize(statement_);
    path_ = std::move(other.path_);
    statement_ = std::exchange(other.statement_, nullptr);
  }
  return *this;
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(statement_); }

void SqliteStatement::Fail(int code) const {
  sqlite3* db = sqlite3_db_handle(statement_);
  const int extended = db != nullptr ? sqlite3_extended_errcode(db) : code;
  // The connection's last error is this statement's when the codes agree;
  // else (a bind refused before SQLite recorded it) the code's own text.
  const bool same = (extended & 0xFF) == (code & 0xFF);
  throw SqliteFailure(path_, same ? extended : code,
                      same && db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code));
}

void SqliteStatement::BindInt64(int parameter, int64_t value) {
  if (const int code = sqlite3_bind_int64(statement_, parameter, value); code != SQLITE_OK) {
    Fail(code);
  }
}

void SqliteStatement::BindText(int parameter, std::string_view utf8) {
  const int length = ByteCount(utf8);
  if (length < 0) Fail(SQLITE_TOOBIG);
  if (const int code =
          sqlite3_bind_text(statement_, parameter, utf8.data(), length, SQLITE_TRANSIENT);
      code != SQLITE_OK) {
    Fail(code);
  }
}

void SqliteStatement::BindBlob(int parameter, std::string_view bytes) {
  const int length = ByteCount(bytes);
  if (length < 0) Fail(SQLITE_TOOBIG);
  // A null pointer would bind NULL: an empty BLOB needs a pointer of its own.
  static const char kNothing = 0;
  const char* data = bytes.empty() ? &kNothing : bytes.data();
  if (const int code = sqlite3_bind_blob(statement_, parameter, data, length, SQLITE_TRANSIENT);
      code != SQLITE_OK) {
    Fail(code);
  }
}

void SqliteStatement::BindNull(int parameter) {
  if (const int code = sqlite3_bind_null(statement_, parameter); code != SQLITE_OK) Fail(code);
}

bool SqliteStatement::Step() {
  const int code = sqlite3_step(statement_);
  if (code == SQLITE_ROW) return true;
  if (code == SQLITE_DONE) return false;
  Fail(code);
}

void SqliteStatement::Run() {
  StatementReset reset(*this);
  while (Step()) {
  }
}

void SqliteStatement::Reset() noexcept {
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
}

int64_t SqliteStatement::ColumnInt64(int column) const {
  return sqlite3_column_int64(statement_, column);
}

std::string SqliteStatement::ColumnBytes(int column) const {
  // The pointer first, then the length: asking the length first could make
  // SQLite convert the value after it was measured.
  const void* data = sqlite3_column_blob(statement_, column);
  const int length = sqlite3_column_bytes(statement_, column);
  if (data == nullptr || length <= 0) return {};
  return std::string(static_cast<const char*>(data), static_cast<size_t>(length));
}

namespace {

// The URI of the file `path` read as immutable: "file:", the name with '\\'
// made '/' and every byte but letters, digits and "-._~/:" written %XX, then
// "?immutable=1". A Windows name starting with its drive ("C:/...") gets the
// empty authority before it, as SQLite reads it.
std::string ImmutableUri(std::string_view path) {
  std::string uri = "file:";
  if (path.size() >= 2 && path[1] == ':') uri += "///";
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      uri += '/';
    } else if (IsAsciiAlphanumeric(c) ||
               std::string_view("-._~/:").find(c) != std::string_view::npos) {
      uri += c;
    } else {
      uri += '%';
      uri += kUpperHexDigits[byte >> 4];
      uri += kUpperHexDigits[byte & 0xF];
    }
  }
  return uri + "?immutable=1";
}

}  // namespace

SqliteDatabase::SqliteDatabase(std::string path, Access access) : path_(std::move(path)) {
  int flags = access == Access::kReadWriteCreate ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                                                 : SQLITE_OPEN_READONLY;
  // SQLite may be built to read names starting "file:" as URIs; a relative
  // name of ours is a file all the same.
  std::string name = path_.starts_with("file:") ? "./" + path_ : path_;
  if (access == Access::kReadOnlyUnchanging) {
    name = ImmutableUri(path_);
    flags |= SQLITE_OPEN_URI;
  }
  const int code = sqlite3_open_v2(name.c_str(), &handle_, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  if (code != SQLITE_OK) {
    const std::string reason = handle_ != nullptr ? sqlite3_errmsg(handle_) : sqlite3_errstr(code);
    const int extended = handle_ != nullptr ? sqlite3_extended_errcode(handle_) : code;
    Close();
    throw SqliteFailure(path_, extended, reason);
  }
  sqlite3_extended_result_codes(handle_, 1);
}

SqliteDatabase::SqliteDatabase(SqliteDatabase&& other) noexcept
    : path_(std::move(other.path_)),
      handle_(std::exchange(other.handle_, nullptr)),
      busy_(std::move(other.busy_)) {}

SqliteDatabase& SqliteDatabase::operator=(SqliteDatabase&& other) noexcept {
  if (this != &other) {
    Close();
    path_ = std::move(other.path_);
    handle_ = std::exchange(other.handle_, nullptr);
    busy_ = std::move(other.busy_);
  }
  return *this;
}

SqliteDatabase::~SqliteDatabase() { Close(); }

void SqliteDatabase::Close() noexcept {
  // close_v2 waits for statements still open to be finalized.
  sqlite3_close_v2(handle_);
  handle_ = nullptr;
}

bool SqliteDatabase::IsReadOnly() const { return sqlite3_db_readonly(handle_, "main") == 1; }

bool SqliteDatabase::InTransaction() const { return sqlite3_get_autocommit(handle_) == 0; }

int64_t SqliteDatabase::LastInsertRowId() const { return sqlite3_last_insert_rowid(handle_); }

void SqliteDatabase::WaitWhenBusy(BusyWait busy) {
  busy_ = std::make_unique<BusyState>(BusyState{std::move(busy), std::nullopt});
  if (const int code = sqlite3_busy_handler(handle_, &OnBusy, busy_.get()); code != SQLITE_OK) {
    Fail(code);
  }
}

void SqliteDatabase::Fail(int code) const {
  const int extended = sqlite3_extended_errcode(handle_);
  const bool same = (extended & 0xFF) == (code & 0xFF);
  throw SqliteFailure(path_, same ? extended : code,
                      same ? sqlite3_errmsg(handle_) : sqlite3_errstr(code));
}

void SqliteDatabase::Execute(const std::string& sql) {
  if (const int code = sqlite3_exec(handle_, sql.c_str(), nullptr, nullptr, nullptr);
      code != SQLITE_OK) {
    Fail(code);
  }
}

int64_t SqliteDatabase::QueryInt64(const std::string& sql) {
  SqliteStatement statement = Prepare(sql);
  return statement.Step() ? statement.ColumnInt64(0) : 0;
}

std::string SqliteDatabase::QueryBytes(const std::string& sql) {
  SqliteStatement statement = Prepare(sql);
  return statement.Step() ? statement.ColumnBytes(0) : std::string();
}

SqliteStatement SqliteDatabase::Prepare(std::string_view sql) const {
  sqlite3_stmt* statement = nullptr;
  const int length = ByteCount(sql);
  if (length < 0) Fail(SQLITE_TOOBIG);
  if (const int code = sqlite3_prepare_v3(handle_, sql.data(), length, SQLITE_PREPARE_PERSISTENT,
                                          &statement, nullptr);
      code != SQLITE_OK) {
    Fail(code);
  }
  return SqliteStatement(path_, statement);
}

SqliteTransaction::SqliteTransaction(SqliteDatabase& database) : database_(database) {
  database_.Execute("BEGIN IMMEDIATE");
}

SqliteTransaction::~SqliteTransaction() {
  if (open_ && database_.InTransaction()) {
    try {
      database_.Execute("ROLLBACK");
    } catch (const SqliteFailure&) {
      // The failure that brought us here is the one to report.
    }
  }
}

void SqliteTransaction::Commit() {
  database_.Execute("COMMIT");
  open_ = false;
}

}  // namespace jichuan
