// The store of jichuan-search: every row it gathered, so that a run can tell
// which results it had never seen before. Used by the command line only; the
// windows store nothing. The store is one interface (StoreEngine) with one
// library per engine: store/sqlite/ keeps it in a SQLite file, and
// store/postgresql/ in a PostgreSQL database (docs/store.md).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "search/byte_text.h"
#include "store/store_failure.h"
#include "store/store_location.h"

namespace jichuan {

// The version of the store's tables this program writes and reads (the
// file's user_version; docs/store.md). A file of a higher version is refused;
// one of a lower version is brought up to this one when it is opened for
// writing.
inline constexpr int32_t kStoreVersion = 2;

// How a run ended, as the store records it. A run that never said (killed)
// keeps no end.

enum class StoredRunEnd { kDone, kFailed, kBlocked, kInterrupted };

// A row's texts as UTF-8, each as GbkToUtf8 makes it from the GBK text of
// the same name: made once for a row, for its identity, the store and the
// output alike.
struct RowUtf8Texts {
  std::string keyword;
  std::string title;
  std::string url;
  std::string target;
};

// One row as a run gathered it, for the store.
struct GatheredRow {
  ByteText keyword;  // GBK, as searched
  int32_t page = 1;
  int32_t rank = 1;
  ByteText title;   // GBK, the page's bytes
  ByteText url;     // GBK, the page's bytes
  ByteText target;  // GBK; empty when not looked up or not found
  // Which result the row is: equal for the same result in any run. The
  // caller decides it (keyword plus target, URL or title); UTF-8.
  std::string identity;
  bool advertisement = false;
  // The texts above as UTF-8, when the caller made them already; else the
  // store makes them itself.
  std::optional<RowUtf8Texts> utf8 = {};
};

// A result as the store knows it, with the row it was first seen as. Texts
// come back byte for byte as gathered; an empty target is an empty text.
struct StoredResult {
  ByteText keyword;
  int32_t page = 1;
  int32_t rank = 1;
  ByteText title;
  ByteText url;
  ByteText target;
  bool advertisement = false;
  std::string identity;
  // UTC, "2026-12-16T08:30:05Z".
  std::string first_seen;
  std::string last_seen;
  int64_t times_seen = 0;
  // Stable for the result in this store: the same in every feed written from
  // it, and no other result's. "urn:uuid:" and a UUID made from the store's
  // own and the result's number.
  std::string feed_id;
};

// Which stored results a listing gives, in keyword order (the GBK bytes
// compared unsigned) and then by first seen, earliest first; results first
// seen in the same second keep the order they were recorded in.
struct StoredResultFilter {
  // GBK keywords; empty for every keyword. A keyword named twice is listed once.
  std::vector<ByteText> keywords;
  // "YYYY-MM-DD" (UTC): only results first seen on that day or later. Compared
  // as text with the first seen times, so a full time "YYYY-MM-DDTHH:MM:SSZ"
  // keeps those first seen at that second or later.
  std::optional<std::string> first_seen_since;
};

// The time now, UTC, as the store reads it.
using StoreClock = std::function<std::chrono::system_clock::time_point()>;

// What a store does while another program's lock keeps it waiting.
struct StoreWait {
  // Called once in each wait that has lasted a second.
  std::function<void()> long_wait;
  // Asked as a wait goes on; true ends it at once, and the call that waited
  // throws StoreFailure ("database is locked"). None: the wait runs its
  // course.
  std::function<bool()> give_up;
};

// What every engine of the store does, each call as ResultStore's of the
// same name describes it.
class StoreEngine {
 public:
  virtual ~StoreEngine() = default;
  virtual int64_t BeginRun(const std::string& engine_utf8, const std::string& options_utf8) = 0;
  virtual std::vector<bool> RecordPage(int64_t run, std::span<const GatheredRow> rows) = 0;
  virtual void MarkDelivered(int64_t run, std::span<const GatheredRow> rows) = 0;
  virtual void EndRun(int64_t run, StoredRunEnd end) = 0;
  virtual bool CanWrite() const = 0;
  virtual std::vector<bool> KnownResults(std::span<const GatheredRow> rows) const = 0;
  virtual void ListResults(const StoredResultFilter& filter,
                           const std::function<void(const StoredResult&)>& each) const = 0;
  virtual std::vector<StoredResult> LatestFirstSeen(size_t count) const = 0;
  virtual std::string FeedId() const = 0;
};

// An open store. Every call throws StoreFailure when the file cannot be read
// or written; the store stays usable for reading where it can. Each write
// (BeginRun, RecordPage, EndRun) is one transaction: a program killed at any
// moment leaves a store that opens and holds every write that returned.
// Another program's writes to the same file are waited for (minutes, not
// seconds), never failed, unless the StoreWait it was opened with ends the
// wait. One object is used by one thread at a time.
class ResultStore {
 public:
  // Opens the store at `path`, creating the file (and not its folder) when it
  // does not exist or is empty. Throws ForeignStoreFailure for a file that is
  // not a store of ours or one of a newer version, leaving it untouched and
  // making nothing beside it, and StoreFailure when it cannot be opened or
  // created. `path` is UTF-8. A file that cannot be written (read-only, or in
  // a read-only folder) still opens (CanWrite false): its listings and
  // KnownResults work and each write throws StoreFailure naming it.
  static ResultStore Open(const std::string& path);
  // The same, waiting for another program's lock as `wait` says.
  static ResultStore Open(const std::string& path, const StoreWait& wait);
  // The same, telling the time by `clock` instead of the system's clock.
  // A `path` that is a PostgreSQL connection URI ("postgresql://..." or
  // "postgres://...", IsPostgresqlStoreName) opens the store in that
  // database (store/postgresql/), a Windows build refusing it with
  // ForeignStoreFailure; any other opens the SQLite file (store/sqlite/).
  // Messages name such a store with its password hidden (StoreNameShown).
  static ResultStore Open(const std::string& path, StoreClock clock, const StoreWait& wait = {});

  ResultStore(ResultStore&&) noexcept = default;
  ResultStore& operator=(ResultStore&&) noexcept = default;
  ~ResultStore() = default;

  // Records a run's start: the engine address (UTF-8), the options as given
  // (UTF-8, one text), this machine and process, and a lease that says the
  // run goes on, renewed as it writes. First ends the lease of every run of
  // this machine whose process is gone. Gives the run's number, greater than
  // every earlier run's in this store.
  int64_t BeginRun(const std::string& engine_utf8, const std::string& options_utf8) {
    return engine_->BeginRun(engine_utf8, options_utf8);
  }

  // Records the rows of one page in one transaction, each seen now. Answers,
  // for each row in order, whether the run is to announce its result: one no
  // run has delivered (MarkDelivered) that was first seen in this run, or
  // that a run recorded and no longer can deliver (it ended, or its lease ran
  // out), which this run then takes over. A result recorded by a run still
  // going is that run's to announce. Another run writing the same store at
  // the same time is waited for. A row whose result this run already
  // recorded counts its sighting again, and answers true again while the
  // result is this run's. Every row is kept as gathered (runs, page, rank,
  // texts, time seen); the result keeps its first and last seen, how many
  // times it was seen, and the row it was first seen as. No rows: nothing is
  // written and the answer is empty.
  std::vector<bool> RecordPage(int64_t run, std::span<const GatheredRow> rows) {
    return engine_->RecordPage(run, rows);
  }

  // Records in one transaction that `run` delivered the rows (recorded by
  // RecordPage): their rows reached the output whole. A result delivered
  // once is announced for good: no later run announces it again.
  void MarkDelivered(int64_t run, std::span<const GatheredRow> rows) {
    engine_->MarkDelivered(run, rows);
  }

  // Records how the run ended, now.
  void EndRun(int64_t run, StoredRunEnd end) { engine_->EndRun(run, end); }

  // Whether the file may be written: false for one opened for reading only
  // (a read-only file, or one in a read-only folder), whose every write
  // throws StoreFailure.
  bool CanWrite() const { return engine_->CanWrite(); }

  // Answers, for each row in order, whether the store holds its result (the
  // row's keyword and identity) already. Reads only, so a store that cannot
  // be written still tells known results from new ones.
  std::vector<bool> KnownResults(std::span<const GatheredRow> rows) const {
    return engine_->KnownResults(rows);
  }

  // Hands each result `filter` keeps to `each`, in its order, reading as it goes.
  void ListResults(const StoredResultFilter& filter,
                   const std::function<void(const StoredResult&)>& each) const {
    engine_->ListResults(filter, each);
  }

  // The `count` delivered results (MarkDelivered) first seen last, the latest
  // first (of those first seen in the same second, the one recorded last
  // first); fewer when the store holds fewer.
  std::vector<StoredResult> LatestFirstSeen(size_t count) const {
    return engine_->LatestFirstSeen(count);
  }

  // The store's own id, made when it was created: a feed written from it
  // names itself by this id, and each entry by the result's feed_id.
  // "urn:uuid:" and a random UUID (version 4).
  std::string FeedId() const { return engine_->FeedId(); }

 private:
  explicit ResultStore(std::unique_ptr<StoreEngine> engine) : engine_(std::move(engine)) {}
  std::unique_ptr<StoreEngine> engine_;
};

}  // namespace jichuan
