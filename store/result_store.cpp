/*
 * Picks the engine by the store's name; the shorter Open overloads pass through to the one taking
 * a clock, so the choice is made in one place.
 */
#include "store/result_store.h"

#include <utility>

#include "store/postgresql/postgresql_result_store.h"
#include "store/sqlite/sqlite_result_store.h"
#include "store/store_name.h"

namespace jichuan {

ResultStore ResultStore::Open(const std::string& path) { return Open(path, StoreWait{}); }

ResultStore ResultStore::Open(const std::string& path, const StoreWait& wait) {
  return Open(
      path, [] { return std::chrono::system_clock::now(); }, wait);
}

ResultStore ResultStore::Open(const std::string& path, StoreClock clock, const StoreWait& wait) {
  if (IsPostgresqlStoreName(path)) {
    return ResultStore(OpenPostgresqlStore(path, std::move(clock), wait));
  }
  // Any name not recognised as a PostgreSQL URI is taken as a file path.
  return ResultStore(SqliteResultStore::Open(path, std::move(clock), wait));
}

}  // namespace jichuan
