// The store's SQLite engine: the store in one SQLite file, its tables and
// their versions as docs/store.md describes them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "store/result_store.h"

namespace jichuan {

class SqliteResultStore : public StoreEngine {
 public:
  // The store at `path`, as ResultStore::Open opens it.
  static std::unique_ptr<SqliteResultStore> Open(const std::string& path, StoreClock clock,
                                                 const StoreWait& wait);
  ~SqliteResultStore() override;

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

 private:
  struct Connection;
  explicit SqliteResultStore(std::unique_ptr<Connection> connection);
  std::unique_ptr<Connection> connection_;
};

}  // namespace jichuan
