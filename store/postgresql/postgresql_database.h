// A thin layer over libpq for the PostgreSQL store: one connection, SQL with
// every value as a parameter (never in the SQL's text), rows read back in
// binary, and libpq's failures as one type. Used by the store's PostgreSQL
// engine only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace jichuan {

// libpq or the server said no: `Reason()` is libpq's message on one line
// ("connection to server on socket ... failed: No such file or directory"),
// `State()` the SQLSTATE when the server gave one ("42P01"), else empty.
class PostgresqlFailure {
 public:
  PostgresqlFailure(std::string reason, std::string state)
      : reason_(std::move(reason)), state_(std::move(state)) {}
  const std::string& Reason() const { return reason_; }
  const std::string& State() const { return state_; }

 private:
  std::string reason_;
  std::string state_;
};

// One parameter of a statement, with its type: sent in binary, so texts and
// bytes go as they are.
class SqlValue {
 public:
  static SqlValue Int(int64_t value);
  static SqlValue Text(std::string_view utf8);
  static SqlValue Bytes(std::string_view bytes);
  static SqlValue Null();

  unsigned int Type() const { return type_; }
  bool IsNull() const { return null_; }
  const std::string& Encoded() const { return encoded_; }

 private:
  SqlValue(unsigned int type, std::string encoded, bool null)
      : type_(type), encoded_(std::move(encoded)), null_(null) {}
  unsigned int type_;
  std::string encoded_;
  bool null_;
};

// The rows a statement gave, in binary: integers (smallint to bigint,
// boolean) as numbers, text and bytea as their bytes.
class SqlRows {
 public:
  explicit SqlRows(void* result);
  SqlRows(SqlRows&& other) noexcept;
  SqlRows& operator=(SqlRows&&) = delete;
  ~SqlRows();

  int Count() const;
  bool IsNull(int row, int column) const;
  std::string_view Bytes(int row, int column) const;
  int64_t Int(int row, int column) const;

 private:
  void* result_;
};

class PostgresqlDatabase {
 public:
  // Connects as the URI says (libpq reads its parameters, the PG* variables,
  // the service file and ~/.pgpass), with connect_timeout 10 unless the URI
  // sets its own, speaking UTF-8. Throws PostgresqlFailure.
  explicit PostgresqlDatabase(const std::string& uri);
  PostgresqlDatabase(PostgresqlDatabase&&) noexcept;
  PostgresqlDatabase& operator=(PostgresqlDatabase&&) = delete;
  ~PostgresqlDatabase();

  // Runs one statement; throws PostgresqlFailure.
  SqlRows Run(const char* sql, const std::vector<SqlValue>& parameters = {});
  // Runs statements without parameters (";"-separated); throws
  // PostgresqlFailure.
  void Execute(const char* sql);

 private:
  void* connection_;
};

// A transaction: BEGIN at once, ROLLBACK unless committed.
class SqlTransaction {
 public:
  explicit SqlTransaction(PostgresqlDatabase& database);
  SqlTransaction(const SqlTransaction&) = delete;
  SqlTransaction& operator=(const SqlTransaction&) = delete;
  ~SqlTransaction();
  void Commit();

 private:
  PostgresqlDatabase& database_;
  bool open_ = true;
};

}  // namespace jichuan
