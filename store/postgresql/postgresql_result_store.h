// The store's PostgreSQL engine: the store in the schema "jichuan" of a
// PostgreSQL database named by its connection URI, with the tables and
// meanings of the SQLite store (docs/store.md).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "store/result_store.h"

namespace jichuan {

// The store in the database `uri` names ("postgresql://..." or
// "postgres://...", handed to libpq as it is), as ResultStore::Open opens it:
// the schema made on first use, in one transaction; ForeignStoreFailure for
// a schema "jichuan" that is not a store of ours or is one of a newer
// version, before anything is written; StoreFailure when the server cannot
// be reached or refuses. Messages name the store with its password hidden
// (StoreNameShown). A build without a PostgreSQL client (Windows) refuses
// every such store with ForeignStoreFailure.
std::unique_ptr<StoreEngine> OpenPostgresqlStore(const std::string& uri, StoreClock clock,
                                                 const StoreWait& wait);

class PostgresqlResultStore : public StoreEngine {
 public:
  ~PostgresqlResultStore() override;

  int64_t BeginRun(const std::string& engine_utf8, const std::string& options_utf8) override;
  std::vector<bool> RecordPage(int64_t run, std::span<const GatheredRow> rows) override;
  void MarkDelivered(int64_t run, std::span<const GatheredRow> rows) override;
  void EndRun(int64_t run, StoredRunEnd end) override;
  bool CanWrite() const override;
  std::vector<bool> KnownResults(std::span<const GatheredRow> rows) const override;
  void ListResults(const StoredResultFilter& filter,
                   const std::function<void(const StoredResult&)>& each) const override;
  std::vector<StoredResult> LatestFirstSeen(size_t count) const override;
  std::string FeedId() const override;

  struct Connection;
  explicit PostgresqlResultStore(std::unique_ptr<Connection> connection);

 private:
  std::unique_ptr<Connection> connection_;
};

}  // namespace jichuan
