/*
 * Defines libpq's functions under their own names, so the store's calls link without the library,
 * and passes each call on through a table of pointers. The first call that needs the table makes
 * Libpq run Load, which opens the library and fills every entry; later calls reuse it. A load that
 * fails leaves the call as a StoreFailure, not as the PostgresqlFailure used for libpq's own
 * errors.
 */
#include "store/postgresql/postgresql_on_demand.h"

#include <libpq-fe.h>

#include <atomic>
#include <string>

#include "store/library_on_demand.h"

namespace jichuan {
namespace {

// Set only after every function has been found, so a library that opens but lacks one still counts
// as not loaded.
std::atomic<bool> loaded{false};

// The library's functions that the store calls, each typed by libpq's own
// declaration.
struct LibpqFunctions {
  decltype(&::PQconnectdbParams) connectdb_params;
  decltype(&::PQstatus) status;
  decltype(&::PQerrorMessage) error_message;
  decltype(&::PQfinish) finish;
  decltype(&::PQsetNoticeProcessor) set_notice_processor;
  decltype(&::PQexecParams) exec_params;
  decltype(&::PQexec) exec;
  decltype(&::PQresultStatus) result_status;
  decltype(&::PQresultErrorField) result_error_field;
  decltype(&::PQclear) clear;
  decltype(&::PQntuples) ntuples;
  decltype(&::PQgetisnull) getisnull;
  decltype(&::PQgetvalue) getvalue;
  decltype(&::PQgetlength) getlength;
};

LibpqFunctions Load() {
  // This object goes away when Load returns, but the library stays open, so the pointers copied
  // into the table remain valid.
  const StoreLibrary library(kLibpqLibraryName, "the PostgreSQL client");
  LibpqFunctions f{};
  // Find casts the address to whatever type the field has, so the compiler cannot notice a name
  // paired with the wrong field; keep each name beside its own entry.
  library.Find("PQconnectdbParams", f.connectdb_params);
  library.Find("PQstatus", f.status);
  library.Find("PQerrorMessage", f.error_message);
  library.Find("PQfinish", f.finish);
  library.Find("PQsetNoticeProcessor", f.set_notice_processor);
  library.Find("PQexecParams", f.exec_params);
  library.Find("PQexec", f.exec);
  library.Find("PQresultStatus", f.result_status);
  library.Find("PQresultErrorField", f.result_error_field);
  library.Find("PQclear", f.clear);
  library.Find("PQntuples", f.ntuples);
  library.Find("PQgetisnull", f.getisnull);
  library.Find("PQgetvalue", f.getvalue);
  library.Find("PQgetlength", f.getlength);
  loaded = true;
  return f;
}

// Loaded once, by the first call; a load that failed is tried again by the
// next call.
const LibpqFunctions& Libpq() {
  // A static whose initializer throws stays uninitialized, which is what allows the retry; threads
  // that arrive during a load wait for it to finish.
  static const LibpqFunctions functions = Load();
  return functions;
}

}  // namespace

// Reads the flag without going through Libpq, so asking does not itself load the library.
bool LibpqLoaded() { return loaded; }

}  // namespace jichuan

// The store's libpq functions, each passing its call to the loaded library.
extern "C" {

// PostgresqlDatabase's constructor calls this before any other libpq function, so a missing
// library shows up when the store is opened.
PGconn* PQconnectdbParams(const char* const* keywords, const char* const* values,
                          int expand_dbname) {
  return jichuan::Libpq().connectdb_params(keywords, values, expand_dbname);
}
ConnStatusType PQstatus(const PGconn* connection) { return jichuan::Libpq().status(connection); }
char* PQerrorMessage(const PGconn* connection) {
  return jichuan::Libpq().error_message(connection);
}
void PQfinish(PGconn* connection) {
  // Called on connections never made too, which needs no library.
  if (connection != nullptr) jichuan::Libpq().finish(connection);
}
PQnoticeProcessor PQsetNoticeProcessor(PGconn* connection, PQnoticeProcessor processor,
                                       void* argument) {
  return jichuan::Libpq().set_notice_processor(connection, processor, argument);
}
PGresult* PQexecParams(PGconn* connection, const char* command, int count, const Oid* types,
                       const char* const* values, const int* lengths, const int* formats,
                       int result_format) {
  return jichuan::Libpq().exec_params(connection, command, count, types, values, lengths, formats,
                                      result_format);
}
PGresult* PQexec(PGconn* connection, const char* command) {
  return jichuan::Libpq().exec(connection, command);
}
ExecStatusType PQresultStatus(const PGresult* result) {
  return jichuan::Libpq().result_status(result);
}
char* PQresultErrorField(const PGresult* result, int field) {
  return jichuan::Libpq().result_error_field(result, field);
}
// As in libpq, a null result is ignored; here that also avoids a load when there is nothing to
// free.
void PQclear(PGresult* result) {
  if (result != nullptr) jichuan::Libpq().clear(result);
}
int PQntuples(const PGresult* result) { return jichuan::Libpq().ntuples(result); }
int PQgetisnull(const PGresult* result, int row, int column) {
  return jichuan::Libpq().getisnull(result, row, column);
}
char* PQgetvalue(const PGresult* result, int row, int column) {
  return jichuan::Libpq().getvalue(result, row, column);
}
int PQgetlength(const PGresult* result, int row, int column) {
  return jichuan::Libpq().getlength(result, row, column);
}

}  // extern "C"
