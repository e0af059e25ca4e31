// A jichuan-search run's rows recorded in the store, page by page, and which
// of them the store had never seen: for --store, --new and --feed.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cli/links/link_target.h"
#include "cli/output/row_writer.h"
#include "cli/run/harvest.h"
#include "search/byte_text.h"
#include "store/result_store.h"

namespace jichuan {

struct StoreRecorderSettings {
  // UTF-8 file name of the store; none for the user's own
  // (UsersOwnStorePath), whose place is found as the store opens.
  std::optional<std::string> store_path;
  // Keep only the rows whose result the store had never seen (--new).
  bool only_new = false;
  // The run looks up link targets (--resolve).
  bool resolve = false;
  // The engine's search address, GBK, as the run asks it.
  ByteText engine_prefix;
  // The options as given, one text (UTF-8), for the run's record.
  std::string options_utf8;
  // UTF-8 path of the file the feed's title names (FeedTitle): the
  // --keywords file; none for the store.
  std::optional<std::string> feed_named_after;
  // Tells a line (UTF-8, without line end) at once: that the run waits for
  // the store, which another program holds, once the wait has lasted a
  // second; once in the recorder's life. None: not told.
  std::function<void(const std::string&)> tell_now;
  // Asked as the store is waited for; true ends the wait, and the store
  // fails. None: the wait runs its course.
  std::function<bool()> give_up;
};

// Records a run in the store. What the user must hear of it waits in
// TakeNotes for the run to tell on standard error. A store that cannot be
// opened or written does not stop the run: its failure is noted once (the
// store's message, naming it, then what the run does without it), nothing
// more is recorded, and every row is kept from then on, --new or not; but a
// store that opens for reading only (a read-only file or folder) still tells
// --new which results it holds, and each new one is kept once. The user's
// own store with no place to be (no variable names one, or its folder cannot
// be made) is a store that cannot be opened. A file that is not a store of
// ours is refused before anything is recorded. A wait for the store that
// give_up ends before the run is recorded records nothing of the run.
class StoreRecorder {
 public:
  // Opens the store and records the run's start. Throws ForeignStoreFailure
  // for a file that is not a store of ours or is one of a newer version (the
  // file left as it was).
  explicit StoreRecorder(const StoreRecorderSettings& settings);

  // Records the rows of one page (their identities from IdentifyResult),
  // giving each row its texts as UTF-8 (DetailedRow::utf8) for the output, and,
  // with --new, takes out of `rows` those the run is not to announce (an
  // earlier run delivered them, or a run still going recorded them), keeping
  // the others in their order. Without --resolve, --new notes once, at the
  // first row known only by the engine's redirect link, that such a row may
  // be new again at the next search.
  void RecordPage(std::vector<DetailedRow>& rows);

  // Records that the rows RecordPage last kept reached the output whole.
  void RowsDelivered();

  // Records how the run ended, unless the store failed.
  void EndRun(StoredRunEnd end);

  // Writes the Atom feed of the store's latest first-seen delivered results
  // to the file at `feed_path` (UTF-8), replaced whole, from what the store
  // holds (what this run delivered included); leaves a feed file that is
  // there as it was when the run delivered no result it announced. Notes the
  // failure and gives false when the store could not be read or the file
  // not written.
  bool WriteFeed(const std::string& feed_path);

  // Whether the store failed during the run.
  bool Failed() const { return failed_; }

  // The lines noted since the last call (UTF-8, without line ends), oldest
  // first.
  std::vector<std::string> TakeNotes() { return std::exchange(notes_, {}); }

 private:
  void Fail(const StoreFailure& failure);
  // --new with a store that can only be read: keeps in `rows` those whose
  // result the store does not hold and this run has not kept before.
  void KeepUnknown(std::vector<DetailedRow>& rows);

  StoreRecorderSettings settings_;
  EngineLinks engine_links_;
  // The store's UTF-8 file name, once its place is known.
  std::string store_path_;
  std::vector<std::string> notes_;
  std::optional<ResultStore> store_;
  std::optional<int64_t> run_;
  // The rows RecordPage last kept, as the store knows them, and which of
  // them the run announces.
  std::vector<GatheredRow> undelivered_;
  std::vector<bool> announced_;
  bool delivered_new_ = false;
  bool failed_ = false;
  bool link_note_told_ = false;
  // The store opened but cannot be written: --new still reads it.
  bool reading_only_ = false;
  std::set<std::pair<std::string, std::string>> kept_unknown_;  // keyword, identity
};

// How the store records a run that ended as `end`: all done as done, a
// failed keyword as failed, a verification answer as blocked, an interrupt
// as interrupted.
StoredRunEnd StoredEndOf(HarvestEnd end);

}  // namespace jichuan
