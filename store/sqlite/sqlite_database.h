// A thin layer over SQLite's C API for the store: a connection and its
// prepared statements, each closed with its object, and every error of
// SQLite thrown as a SqliteFailure carrying SQLite's own code and text.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "store/store_failure.h"

struct sqlite3;
struct sqlite3_stmt;

namespace jichuan {

// An error SQLite gave for the file at `path`. Its message is
// "jichuan-search: cannot use the store PATH: REASON"; the store names what it
// was doing instead where it knows (cannot read, cannot write).
class SqliteFailure : public StoreFailure {
 public:
  SqliteFailure(std::string path, int code, std::string reason);
  const std::string& Path() const { return path_; }
  // SQLite's extended result code (SQLITE_NOTADB, SQLITE_READONLY, ...).
  int Code() const { return code_; }
  // The primary result code, the extended one's low byte.
  int PrimaryCode() const { return code_ & 0xFF; }
  // Whether SQLite found the file is not a database at all.
  bool IsNotADatabase() const;
  // Whether another connection held the lock it needed ("database is locked").
  bool IsBusy() const;
  // Whether SQLite needed to write the file or make one beside it and may
  // not ("attempt to write a readonly database").
  bool CannotWrite() const;
  // Whether the file has a journal to roll back that this read-only
  // connection could not.
  bool NeedsRollback() const;
  // sqlite3_errmsg's text, "attempt to write a readonly database".
  const std::string& Reason() const { return reason_; }

 private:
  std::string path_;
  int code_;
  std::string reason_;
};

// One prepared statement; it may outlive its database object, whose
// connection then closes with the last statement. Parameters and columns count as SQLite counts
// them: parameters from 1, columns from 0. Step, Reset and the binds throw SqliteFailure.
class SqliteStatement {
 public:
  SqliteStatement(SqliteStatement&& other) noexcept;
  SqliteStatement& operator=(SqliteStatement&& other) noexcept;
  ~SqliteStatement();

  void BindInt64(int parameter, int64_t value);
  // The bytes are copied: the view need not outlive the call.
  void BindText(int parameter, std::string_view utf8);
  // The bytes are copied; an empty view binds an empty BLOB, not NULL.
  void BindBlob(int parameter, std::string_view bytes);
  void BindNull(int parameter);

  // Runs the statement one step: true when it gave a row to read with the
  // Column calls, false when it is done.
  bool Step();
  // Runs a statement that gives no row, then readies it for the next run.
  void Run();
  // Readies the statement to run again, its bindings cleared. Never throws:
  // an error of the last step was thrown by that step.
  void Reset() noexcept;

  int64_t ColumnInt64(int column) const;
  // TEXT or BLOB alike, as bytes; NULL gives the empty text.
  std::string ColumnBytes(int column) const;

 private:
  friend class SqliteDatabase;
  SqliteStatement(std::string path, sqlite3_stmt* statement)
      : path_(std::move(path)), statement_(statement) {}
  [[noreturn]] void Fail(int code) const;

  std::string path_;
  sqlite3_stmt* statement_;
};

// Resets a statement when the scope ends however it ends, so a statement kept
// for reuse never keeps a read open.
class StatementReset {
 public:
  explicit StatementReset(SqliteStatement& statement) : statement_(statement) {}
  StatementReset(const StatementReset&) = delete;
  StatementReset& operator=(const StatementReset&) = delete;
  ~StatementReset() { statement_.Reset(); }

 private:
  SqliteStatement& statement_;
};

// How a connection waits for another's lock.
struct BusyWait {
  // The longest wait before a statement fails with SQLITE_BUSY.
  int milliseconds = 0;
  // Called once in each wait that has lasted a second.
  std::function<void()> long_wait;
  // Asked as the wait goes on; true ends it at once, the statement failing
  // with SQLITE_BUSY. None: the wait runs its course.
  std::function<bool()> give_up;
};

// Waits out `busy` as a connection's busy wait does, but for work that
// SQLite fails at once instead of waiting (`attempt` true once done):
// tries again every few milliseconds, telling and giving up as `busy` says.
// Gives false when the wait ended without the work done.
bool RetryWhileBusy(const BusyWait& busy, const std::function<bool()>& attempt);

// One connection to a SQLite file.
class SqliteDatabase {
 public:
  enum class Access {
    // Reads only; the file must exist. Nothing is ever written to it.
    kReadOnly,
    // Reads and writes, creating the file when it is missing. A file the
    // system will not let us write opens for reading only (IsReadOnly).
    kReadWriteCreate,
    // Reads only a file that nobody writes while it is open (SQLite's
    // "immutable"): nothing is made beside it, not even the write-ahead
    // log's files, which a read-only folder could not hold.
    kReadOnlyUnchanging,
  };

  // Opens `path` (UTF-8), always as a file name: "file:x" is the file of that
  // name, never a URI. Throws SqliteFailure when SQLite cannot.
  SqliteDatabase(std::string path, Access access);
  SqliteDatabase(SqliteDatabase&& other) noexcept;
  SqliteDatabase& operator=(SqliteDatabase&& other) noexcept;
  ~SqliteDatabase();

  const std::string& Path() const { return path_; }
  bool IsReadOnly() const;
  // Whether a transaction begun with Execute("BEGIN ...") is still open.
  bool InTransaction() const;
  // The row id the last INSERT of this connection gave.
  int64_t LastInsertRowId() const;

  // How a statement waits for another connection's lock before it fails
  // with SQLITE_BUSY, for the life of the connection.
  void WaitWhenBusy(BusyWait busy);

  // Runs `sql`, one or more statements that give no rows to read (rows they
  // give are dropped).
  void Execute(const std::string& sql);
  // The first column of the first row `sql` gives, as a whole number; 0 when
  // it gives no row. For PRAGMA queries and counts.
  int64_t QueryInt64(const std::string& sql);
  // The same, as bytes; empty when it gives no row.
  std::string QueryBytes(const std::string& sql);

  SqliteStatement Prepare(std::string_view sql) const;

  // Throws the failure of SQLite's last error on this connection with `code`.
  [[noreturn]] void Fail(int code) const;

  struct BusyState;

 private:
  void Close() noexcept;

  std::string path_;
  sqlite3* handle_ = nullptr;
  // Where SQLite's busy handler finds the wait; kept in place as the
  // connection moves.
  std::unique_ptr<BusyState> busy_;
};

// A write transaction: begun at once with BEGIN IMMEDIATE, so a writer
// waits for another's lock at the start (under WaitWhenBusy) instead of
// failing midway; rolled back when the scope ends without Commit.
class SqliteTransaction {
 public:
  explicit SqliteTransaction(SqliteDatabase& database);
  SqliteTransaction(const SqliteTransaction&) = delete;
  SqliteTransaction& operator=(const SqliteTransaction&) = delete;
  ~SqliteTransaction();
  void Commit();

 private:
  SqliteDatabase& database_;
  bool open_ = true;
};

}  // namespace jichuan
