// The store of jichuan-search: every row it gathered, kept in a SQLite file,
// so that a run can tell which results it had never seen before. Used by the
// command line only; the windows store nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "search/byte_text.h"
#include "search/failure.h"

namespace jichuan {

// The store could not be opened, read or written: the message (UTF-8) names
// the file and says why, "jichuan-search: cannot write the store s.sqlite:
// attempt to write a readonly database".
class StoreFailure : public Failure {
 public:
  explicit StoreFailure(std::string utf8_message) : Failure(ByteText(std::move(utf8_message))) {}
};

// The file is not a store of this program, or is one of a newer version; it
// was left byte for byte as it was. "jichuan-search: notes.db is not a store
// of jichuan-search." / "...: s.sqlite is a store of a newer jichuan-search
// (version 3); this one reads version 1."
class ForeignStoreFailure : public StoreFailure {
 public:
  using StoreFailure::StoreFailure;
};

// How a run ended, as the store records it.
enum class StoredRunEnd { kDone, kFailed, kBlocked, kInterrupted };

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
};

// A result as the store knows it, with the row it was last seen as.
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
  // Stable for the result in this store: the same in every feed written from it.
  std::string feed_id;
};

// Which stored results a listing gives, in keyword order and then by first
// seen (earliest first).
struct StoredResultFilter {
  // GBK keywords; empty for every keyword.
  std::vector<ByteText> keywords;
  // "YYYY-MM-DD" (UTC): only results first seen on that day or later.
  std::optional<std::string> first_seen_since;
};

// An open store. Every call throws StoreFailure when the file cannot be read
// or written; the store stays usable for reading where it can.
class ResultStore {
 public:
  // Opens the store at `path`, creating the file (and not its folder) when it
  // does not exist or is empty. Throws ForeignStoreFailure for a file that is
  // not a store of ours or one of a newer version, leaving it untouched, and
  // StoreFailure when it cannot be opened or created.
  static ResultStore Open(const std::string& path);

  ResultStore(ResultStore&&) noexcept;
  ResultStore& operator=(ResultStore&&) noexcept;
  ~ResultStore();

  // Records a run's start: the engine address (UTF-8) and the options as
  // given (UTF-8, one text). Gives the run's number.
  int64_t BeginRun(const std::string& engine_utf8, const std::string& options_utf8);

  // Records the rows of one page in one transaction, each seen now. Answers,
  // for each row in order, whether its result was first seen in this run
  // (never seen by an earlier run). Another run writing the same store at the
  // same time is waited for. A row whose result this run already recorded
  // counts its sighting again.
  std::vector<bool> RecordPage(int64_t run, std::span<const GatheredRow> rows);

  // Records how the run ended, now.
  void EndRun(int64_t run, StoredRunEnd end);

  // Hands each result `filter` keeps to `each`, in its order, reading as it goes.
  void ListResults(const StoredResultFilter& filter,
                   const std::function<void(const StoredResult&)>& each) const;

  // The `count` results first seen last, the latest first.
  std::vector<StoredResult> LatestFirstSeen(size_t count) const;

  const std::string& Path() const;

  // The store's own id, made when it was created: a feed written from it
  // names itself by this id, and each entry by the result's feed_id.
  std::string FeedId() const;

 private:
  struct Connection;
  explicit ResultStore(std::unique_ptr<Connection> connection);
  std::unique_ptr<Connection> connection_;
};

// The store used when none is named: $XDG_DATA_HOME/jichuan/store.sqlite
// ($HOME/.local/share when XDG_DATA_HOME is unset or not absolute) on Linux,
// %LOCALAPPDATA%\jichuan\store.sqlite on Windows. Its folder is made when
// missing. Throws StoreFailure when neither variable gives a place.
std::string UsersOwnStorePath();

}  // namespace jichuan
