// What every engine of the store writes alike (docs/store.md): the store's
// mark, a run's lease, times, ids and run ends as text.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "store/result_store.h"

namespace jichuan {

// A row's texts as UTF-8, for every statement that writes them: those the
// caller made (GatheredRow::utf8), or made here once.
class RowUtf8 {
 public:
  explicit RowUtf8(const GatheredRow& row);
  RowUtf8(const RowUtf8&) = delete;
  RowUtf8& operator=(const RowUtf8&) = delete;

  const RowUtf8Texts& Texts() const { return *texts_; }

 private:
  RowUtf8Texts made_;
  const RowUtf8Texts* texts_;
};

// "JCHS": the mark of a store of ours (SQLite's application_id, the
// PostgreSQL store's table store).
inline constexpr int64_t kStoreApplicationId = 0x4A434853;

// A run counts as going on until its lease runs out; it renews the lease as
// it writes. A run on this machine whose process is gone is over at once.
inline constexpr std::chrono::minutes kRunLease(10);
inline constexpr std::chrono::minutes kLeaseRenewal(1);

using StoreUuid = std::array<unsigned char, 16>;

// "2026-12-16T08:30:05Z".
std::string UtcText(std::chrono::system_clock::time_point time);

// "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx", lower case.
std::string UuidText(const StoreUuid& uuid);

// 32 hexadecimal digits, "-" anywhere between them; none for anything else.
std::optional<StoreUuid> ParseUuid(std::string_view text);

// "urn:uuid:" and the store's UUID with the result's number mixed into its
// last eight bytes: different for every result of one store, the same in
// every feed. Numbers stay far below 2^62, so the variant bits are kept.
std::string ResultFeedId(const StoreUuid& store, int64_t result);

// "done", "failed", "blocked" or "interrupted".
std::string_view RunEndText(StoredRunEnd end);

}  // namespace jichuan
