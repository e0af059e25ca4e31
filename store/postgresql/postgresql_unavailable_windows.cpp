/*
 * Gives Windows builds an OpenPostgresqlStore that only throws, so ResultStore::Open can call it
 * with no platform check of its own; the clock and wait go unused.
 */
#include "store/postgresql/postgresql_result_store.h"

#include "store/store_failure.h"
#include "store/store_name.h"

namespace jichuan {

std::unique_ptr<StoreEngine> OpenPostgresqlStore(const std::string& uri, StoreClock,
                                                 const StoreWait&) {
  throw ForeignStoreFailure("jichuan-search: cannot use the store " + StoreNameShown(uri) +
                            ": this build of jichuan-search has no PostgreSQL client; name a "
                            "SQLite file instead.");
}

}  // namespace jichuan
