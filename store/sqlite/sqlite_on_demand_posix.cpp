/*
 * Defines SQLite's C functions inside the program under their usual names, so the store's calls
 * link without the library. Each definition fetches one shared table of function pointers through
 * Sqlite() and passes its arguments on unchanged. The first such call opens the library and fills
 * the table, and later calls reuse it. A function new to the store needs three matching entries: a
 * field in SqliteFunctions, a Find in Load and a definition in the extern "C" block.
 */
#include "store/sqlite/sqlite_on_demand.h"

#include <sqlite3.h>

#include <atomic>
#include <string>

#include "store/library_on_demand.h"

namespace jichuan {
namespace {

// Atomic because SqliteLoaded may read it on one thread while another is still inside Load.
std::atomic<bool> loaded{false};

// The library's functions that the store calls, each typed by SQLite's own
// declaration.
struct SqliteFunctions {
  // decltype does not evaluate its operand, so naming the function here only takes its type. A
  // call below whose arguments do not fit SQLite's declaration fails to compile.
  decltype(&::sqlite3_open_v2) open_v2;
  decltype(&::sqlite3_close_v2) close_v2;
  decltype(&::sqlite3_errmsg) errmsg;
  decltype(&::sqlite3_errstr) errstr;
  decltype(&::sqlite3_extended_errcode) extended_errcode;
  decltype(&::sqlite3_extended_result_codes) extended_result_codes;
  decltype(&::sqlite3_busy_handler) busy_handler;
  decltype(&::sqlite3_exec) exec;
  decltype(&::sqlite3_db_readonly) db_readonly;
  decltype(&::sqlite3_get_autocommit) get_autocommit;
  decltype(&::sqlite3_last_insert_rowid) last_insert_rowid;
  decltype(&::sqlite3_prepare_v3) prepare_v3;
  decltype(&::sqlite3_db_handle) db_handle;
  decltype(&::sqlite3_finalize) finalize;
  decltype(&::sqlite3_step) step;
  decltype(&::sqlite3_reset) reset;
  decltype(&::sqlite3_clear_bindings) clear_bindings;
  decltype(&::sqlite3_bind_int64) bind_int64;
  decltype(&::sqlite3_bind_text) bind_text;
  decltype(&::sqlite3_bind_null) bind_null;
  decltype(&::sqlite3_bind_blob) bind_blob;
  decltype(&::sqlite3_column_type) column_type;
  decltype(&::sqlite3_column_int64) column_int64;
  decltype(&::sqlite3_column_bytes) column_bytes;
  decltype(&::sqlite3_column_blob) column_blob;
};

// The pointers outlive the local `library`, so they stay usable only while the library remains
// mapped after that object is gone.
SqliteFunctions Load() {
  const StoreLibrary library(kSqliteLibraryName, "SQLite");
  // Starts every pointer at null: a field without its Find below would compile and then crash at
  // its first call.
  SqliteFunctions f{};
  library.Find("sqlite3_open_v2", f.open_v2);
  library.Find("sqlite3_close_v2", f.close_v2);
  library.Find("sqlite3_errmsg", f.errmsg);
  library.Find("sqlite3_errstr", f.errstr);
  library.Find("sqlite3_extended_errcode", f.extended_errcode);
  library.Find("sqlite3_extended_result_codes", f.extended_result_codes);
  library.Find("sqlite3_busy_handler", f.busy_handler);
  library.Find("sqlite3_exec", f.exec);
  library.Find("sqlite3_db_readonly", f.db_readonly);
  library.Find("sqlite3_get_autocommit", f.get_autocommit);
  library.Find("sqlite3_last_insert_rowid", f.last_insert_rowid);
  library.Find("sqlite3_prepare_v3", f.prepare_v3);
  library.Find("sqlite3_db_handle", f.db_handle);
  library.Find("sqlite3_finalize", f.finalize);
  library.Find("sqlite3_step", f.step);
  library.Find("sqlite3_reset", f.reset);
  library.Find("sqlite3_clear_bindings", f.clear_bindings);
  library.Find("sqlite3_bind_int64", f.bind_int64);
  library.Find("sqlite3_bind_text", f.bind_text);
  library.Find("sqlite3_bind_null", f.bind_null);
  library.Find("sqlite3_bind_blob", f.bind_blob);
  library.Find("sqlite3_column_type", f.column_type);
  library.Find("sqlite3_column_int64", f.column_int64);
  library.Find("sqlite3_column_bytes", f.column_bytes);
  library.Find("sqlite3_column_blob", f.column_blob);
  // Set after the last lookup, so an exception on the way here leaves it false.
  loaded = true;
  return f;
}

// Loaded once, by the first call; a load that failed is tried again by the
// next call.
const SqliteFunctions& Sqlite() {
  // C++ makes threads that arrive together wait for one initialisation, and an exception from Load
  // leaves the static uninitialised.
  static const SqliteFunctions functions = Load();
  return functions;
}

}  // namespace

// Reads the flag rather than calling Sqlite(), so asking does not itself load the library.
bool SqliteLoaded() { return loaded; }

}  // namespace jichuan

// The store's SQLite functions, each passing its call to the loaded library.
extern "C" {

// When loading throws, `*db` is left untouched and the exception leaves through the SqliteDatabase
// constructor as it is, with no connection to close.
int sqlite3_open_v2(const char* filename, sqlite3** db, int flags, const char* vfs) {
  return jichuan::Sqlite().open_v2(filename, db, flags, vfs);
}
// SqliteDatabase::Close is noexcept and calls this even with a null handle. Loading cannot fail
// there, since a SqliteDatabase exists only after an open went through the table.
int sqlite3_close_v2(sqlite3* db) { return jichuan::Sqlite().close_v2(db); }
const char* sqlite3_errmsg(sqlite3* db) { return jichuan::Sqlite().errmsg(db); }
const char* sqlite3_errstr(int code) { return jichuan::Sqlite().errstr(code); }
int sqlite3_extended_errcode(sqlite3* db) { return jichuan::Sqlite().extended_errcode(db); }
int sqlite3_extended_result_codes(sqlite3* db, int on) {
  return jichuan::Sqlite().extended_result_codes(db, on);
}
// SQLite keeps `handler` and `argument` and calls back during later calls, so what `argument`
// points to must live as long as the handler is set.
int sqlite3_busy_handler(sqlite3* db, int (*handler)(void*, int), void* argument) {
  return jichuan::Sqlite().busy_handler(db, handler, argument);
}
// A message returned through `error` must be released with sqlite3_free, which has no entry in the
// table; Execute passes null and reads sqlite3_errmsg instead.
int sqlite3_exec(sqlite3* db, const char* sql, int (*callback)(void*, int, char**, char**),
                 void* argument, char** error) {
  return jichuan::Sqlite().exec(db, sql, callback, argument, error);
}
int sqlite3_db_readonly(sqlite3* db, const char* name) {
  return jichuan::Sqlite().db_readonly(db, name);
}
int sqlite3_get_autocommit(sqlite3* db) { return jichuan::Sqlite().get_autocommit(db); }
sqlite3_int64 sqlite3_last_insert_rowid(sqlite3* db) {
  return jichuan::Sqlite().last_insert_rowid(db);
}
int sqlite3_prepare_v3(sqlite3* db, const char* sql, int bytes, unsigned int flags,
                       sqlite3_stmt** statement, const char** tail) {
  return jichuan::Sqlite().prepare_v3(db, sql, bytes, flags, statement, tail);
}
sqlite3* sqlite3_db_handle(sqlite3_stmt* statement) {
  return jichuan::Sqlite().db_handle(statement);
}
// A destructor calls this, and an exception from loading there would end the program; a null
// statement returns before that can happen.
int sqlite3_finalize(sqlite3_stmt* statement) {
  // Called on statements never made too, which needs no library.
  return statement == nullptr ? SQLITE_OK : jichuan::Sqlite().finalize(statement);
}
int sqlite3_step(sqlite3_stmt* statement) { return jichuan::Sqlite().step(statement); }
int sqlite3_reset(sqlite3_stmt* statement) { return jichuan::Sqlite().reset(statement); }
int sqlite3_clear_bindings(sqlite3_stmt* statement) {
  return jichuan::Sqlite().clear_bindings(statement);
}
int sqlite3_bind_int64(sqlite3_stmt* statement, int parameter, sqlite3_int64 value) {
  return jichuan::Sqlite().bind_int64(statement, parameter, value);
}
// `destructor` may be SQLITE_TRANSIENT, a marker and not a real function: it is only handed on,
// and tells SQLite to copy the bytes before returning.
int sqlite3_bind_text(sqlite3_stmt* statement, int parameter, const char* text, int bytes,
                      void (*destructor)(void*)) {
  return jichuan::Sqlite().bind_text(statement, parameter, text, bytes, destructor);
}
int sqlite3_bind_null(sqlite3_stmt* statement, int parameter) {
  return jichuan::Sqlite().bind_null(statement, parameter);
}
int sqlite3_bind_blob(sqlite3_stmt* statement, int parameter, const void* bytes, int count,
                      void (*destructor)(void*)) {
  return jichuan::Sqlite().bind_blob(statement, parameter, bytes, count, destructor);
}
int sqlite3_column_type(sqlite3_stmt* statement, int column) {
  return jichuan::Sqlite().column_type(statement, column);
}
sqlite3_int64 sqlite3_column_int64(sqlite3_stmt* statement, int column) {
  return jichuan::Sqlite().column_int64(statement, column);
}
int sqlite3_column_bytes(sqlite3_stmt* statement, int column) {
  return jichuan::Sqlite().column_bytes(statement, column);
}
// The memory belongs to SQLite and lasts until the statement is stepped, reset or finalized or the
// value is converted, so callers copy it first, as ColumnBytes does.
const void* sqlite3_column_blob(sqlite3_stmt* statement, int column) {
  return jichuan::Sqlite().column_blob(statement, column);
}

}  // extern "C"
