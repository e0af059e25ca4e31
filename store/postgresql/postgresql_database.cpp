/*
 * Wraps one libpq connection, encoding parameters to PostgreSQL's binary format and decoding rows
 * from it. Run sends its values through PQexecParams and hands the result to an SqlRows that owns
 * it; Execute goes through PQexec and drops the result. Both pass through Checked, so a failed
 * statement surfaces as a PostgresqlFailure with its result already freed. SqlTransaction only
 * refers to its database, which must outlive it.
 */
#include "store/postgresql/postgresql_database.h"

#include <libpq-fe.h>

#include <utility>

namespace jichuan {

namespace {

// The types of the parameters sent (pg_type's oids).
constexpr Oid kBigint = 20;
constexpr Oid kText = 25;
constexpr Oid kBytea = 17;

// libpq's messages end with a line end and may go on over several lines,
// the later ones indented.
std::string OneLine(const char* message) {
  std::string line;
  bool space = false;
  for (const char* c = message != nullptr ? message : ""; *c != '\0'; ++c) {
    if (*c == '\n' || *c == '\r' || *c == '\t') {
      // A break before any text is dropped, and one at the end is never written because no
      // character follows it: "a\n\tb\n" gives "a b".
      space = !line.empty();
      continue;
    }
    if (space) line += ' ';
    space = false;
    line += *c;
  }
  return line.empty() ? "no reason given" : line;
}

PGresult* Result(void* result) { return static_cast<PGresult*>(result); }
PGconn* Connection(void* connection) { return static_cast<PGconn*>(connection); }

PostgresqlFailure FailureOf(PGconn* connection, const PGresult* result) {
  // The server's primary message comes without the severity prefix; when there is no result or no
  // such field, the connection's message is used.
  const char* primary =
      result != nullptr ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  const char* state = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  return PostgresqlFailure(OneLine(primary != nullptr ? primary : PQerrorMessage(connection)),
                           state != nullptr ? state : "");
}

// Throws unless the statement ran; frees the result it throws for.
PGresult* Checked(PGconn* connection, PGresult* result) {
  const ExecStatusType status = result != nullptr ? PQresultStatus(result) : PGRES_FATAL_ERROR;
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return result;
  // Built before PQclear, since the fields it copies from point into the result.
  PostgresqlFailure failure = FailureOf(connection, result);
  PQclear(result);
  throw failure;
}

std::string BigEndian(int64_t value) {
  std::string bytes(8, '\0');
  const auto bits = static_cast<uint64_t>(value);
  // The highest byte goes first, as the binary format wants: 258 gives six zero bytes, then 1 and
  // 2.
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>(bits >> (56 - 8 * i));
  return bytes;
}

}  // namespace

SqlValue SqlValue::Int(int64_t value) { return SqlValue(kBigint, BigEndian(value), false); }
SqlValue SqlValue::Text(std::string_view utf8) { return SqlValue(kText, std::string(utf8), false); }
SqlValue SqlValue::Bytes(std::string_view bytes) {
  return SqlValue(kBytea, std::string(bytes), false);
}
// Type 0 leaves the server to infer the type, so the same Null serves bytea and text columns.
SqlValue SqlValue::Null() { return SqlValue(0, std::string(), true); }

SqlRows::SqlRows(void* result) : result_(result) {}
// The moved-from object is left with null, so its destructor does not clear the result a second
// time.
SqlRows::SqlRows(SqlRows&& other) noexcept : result_(std::exchange(other.result_, nullptr)) {}
SqlRows::~SqlRows() {
  if (result_ != nullptr) PQclear(Result(result_));
}

int SqlRows::Count() const { return PQntuples(Result(result_)); }

bool SqlRows::IsNull(int row, int column) const {
  return PQgetisnull(Result(result_), row, column) != 0;
}

std::string_view SqlRows::Bytes(int row, int column) const {
  // The view points into the result and is valid only while the result lives; a NULL has length 0
  // and reads as empty.
  return std::string_view(PQgetvalue(Result(result_), row, column),
                          static_cast<size_t>(PQgetlength(Result(result_), row, column)));
}

int64_t SqlRows::Int(int row, int column) const {
  const std::string_view bytes = Bytes(row, column);
  if (bytes.empty()) return 0;
  // Big-endian two's complement of 1 (boolean), 2, 4 or 8 bytes.
  auto value = static_cast<uint64_t>(static_cast<int64_t>(static_cast<signed char>(bytes[0])));
  // The first byte was sign-extended, so the sign survives the shifts: FF FE starts as -1 and
  // becomes -2, while 01 02 becomes 258.
  for (size_t i = 1; i < bytes.size(); ++i)
    value = value << 8 | static_cast<unsigned char>(bytes[i]);
  return static_cast<int64_t>(value);
}

PostgresqlDatabase::PostgresqlDatabase(const std::string& uri) {
  // Read in order: the URI overrides the timeout before it, not the
  // encoding after it, in which the store's texts are sent and read.
  const char* const keywords[] = {"connect_timeout", "fallback_application_name", "dbname",
                                  "client_encoding", nullptr};
  const char* const values[] = {"10", "jichuan-search", uri.c_str(), "UTF8", nullptr};
  // The last argument lets libpq expand dbname, which is how a whole URI can be passed in it.
  PGconn* connection = PQconnectdbParams(keywords, values, 1);
  if (connection == nullptr) throw PostgresqlFailure("out of memory", "");
  if (PQstatus(connection) != CONNECTION_OK) {
    // No destructor runs when a constructor throws, so the connection is finished here, after its
    // message has been copied.
    PostgresqlFailure failure(OneLine(PQerrorMessage(connection)), "");
    PQfinish(connection);
    throw failure;
  }
  // The server's notices and warnings are not this program's to print.
  PQsetNoticeProcessor(
      connection, [](void*, const char*) {}, nullptr);
  connection_ = connection;
}

PostgresqlDatabase::PostgresqlDatabase(PostgresqlDatabase&& other) noexcept
    : connection_(std::exchange(other.connection_, nullptr)) {}

PostgresqlDatabase::~PostgresqlDatabase() {
  if (connection_ != nullptr) PQfinish(Connection(connection_));
}

SqlRows PostgresqlDatabase::Run(const char* sql, const std::vector<SqlValue>& parameters) {
  std::vector<Oid> types;
  std::vector<const char*> values;
  std::vector<int> lengths;
  std::vector<int> formats(parameters.size(), 1);
  for (const SqlValue& parameter : parameters) {
    types.push_back(parameter.Type());
    // A null pointer is what makes a parameter NULL; an empty text still has a pointer, with
    // length 0, and stays an empty text.
    values.push_back(parameter.IsNull() ? nullptr : parameter.Encoded().data());
    lengths.push_back(static_cast<int>(parameter.Encoded().size()));
  }
  PGconn* connection = Connection(connection_);
  return SqlRows(Checked(
      connection, PQexecParams(connection, sql, static_cast<int>(parameters.size()), types.data(),
                               values.data(), lengths.data(), formats.data(), 1)));
}

void PostgresqlDatabase::Execute(const char* sql) {
  PGconn* connection = Connection(connection_);
  // PQexec accepts several statements in one string, which PQexecParams does not.
  PQclear(Checked(connection, PQexec(connection, sql)));
}

SqlTransaction::SqlTransaction(PostgresqlDatabase& database) : database_(database) {
  database_.Execute("BEGIN");
}

SqlTransaction::~SqlTransaction() {
  if (!open_) return;
  try {
    database_.Execute("ROLLBACK");
  } catch (const PostgresqlFailure&) {
    // The connection is gone; the server ends the transaction itself.
  }
}

void SqlTransaction::Commit() {
  // A COMMIT that fails ends the transaction all the same.
  open_ = false;
  database_.Execute("COMMIT");
}

}  // namespace jichuan
