/*
 * Records a run's rows in the store page by page and, when only new rows are wanted, cuts each
 * page down to them. The constructor opens the store and begins the run; then each RecordPage is
 * followed by RowsDelivered once its rows are written, and EndRun closes the run. Store failures
 * in these steps become notes and set failed_, so the search itself goes on. While failed_ is
 * false, store_ and run_ are both set, which is what lets the methods dereference them. After a
 * failure, reading_only_ may still let KeepUnknown filter rows by asking the store.
 */
#include "cli/recording/store_recorder.h"

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <utility>

#include "cli/command_line_failure.h"
#include "cli/recording/result_identity.h"
#include "search/code_page.h"
#include "search/file_name.h"
#include "store/atom_feed.h"
#include "store/store_location.h"
#include "store/store_name.h"

namespace jichuan {
namespace {

constexpr std::string_view kLinkNote =
    "jichuan-search: without --resolve a result the engine gives only as its /link?url= "
    "redirect is known by that link, which the engine may change from one search to the next, "
    "so --new may write it again; --resolve knows it by its target.";

GatheredRow Gathered(const DetailedRow& row, const ResultIdentity& identity) {
  return {.keyword = row.keyword,
          .page = row.page,
          .rank = row.rank,
          .title = row.title,
          .url = row.url,
          .target = row.target,
          .identity = identity.text,
          .advertisement = identity.basis == IdentityBasis::kAdvertisement,
          .utf8 = row.utf8};
}

// The row's texts as UTF-8, made once here for its identity, the store and
// the output.
ResultIdentity MakeUtf8TextsAndIdentify(DetailedRow& row, const EngineLinks& engine) {
  row.utf8 = Utf8TextsOf(row);
  return IdentifyResult(row, engine);
}

// Tells, once in all the waits for the store at `path`, that the run waits.
StoreWait TellingWait(const StoreRecorderSettings& settings, const std::string& path) {
  StoreWait wait{.long_wait = nullptr, .give_up = settings.give_up};
  if (settings.tell_now) {
    // The flag is shared, so copies of this callback still tell only once between them; exchange
    // returns the old value, which is false for the first caller alone.
    wait.long_wait = [tell = settings.tell_now, path,
                      told = std::make_shared<std::atomic<bool>>()] {
      if (told->exchange(true)) return;
      tell("jichuan-search: waiting for the store " + path +
           ", which another program is writing; Ctrl-C stops the run.");
    };
  }
  return wait;
}

}  // namespace

StoreRecorder::StoreRecorder(const StoreRecorderSettings& settings)
    : settings_(settings), engine_links_(settings.engine_prefix) {
  try {
    store_path_ = settings_.store_path ? *settings_.store_path : UsersOwnStorePath();
    store_.emplace(
        ResultStore::Open(store_path_, TellingWait(settings_, StoreNameShown(store_path_))));
    run_ = store_->BeginRun(GbkToUtf8(settings_.engine_prefix.View()), settings_.options_utf8);
  } catch (const ForeignStoreFailure&) {
    // Leaves the constructor and so ends the recording outright, unlike the store failures below,
    // which are only noted.
    throw;
  } catch (const StoreFailure& failure) {
    // An interrupted wait sets failed_ directly instead of calling Fail, whose notes say that the
    // run goes on.
    if (settings_.give_up && settings_.give_up()) {
      failed_ = true;
      notes_.push_back("jichuan-search: the run was interrupted while it waited for the store " +
                       StoreNameShown(store_path_) + "; nothing of it is recorded.");
      return;
    }
    Fail(failure);
  }
}

void StoreRecorder::RecordPage(std::vector<DetailedRow>& rows) {
  // Must come before the failed_ check: Fail sets both flags when it switches to reading only, and
  // the other order would let every row through unfiltered.
  if (reading_only_) return KeepUnknown(rows);
  if (failed_) return;
  std::vector<GatheredRow> gathered;
  gathered.reserve(rows.size());
  for (DetailedRow& row : rows) {
    const ResultIdentity identity = MakeUtf8TextsAndIdentify(row, engine_links_);
    if (settings_.only_new && !settings_.resolve && !link_note_told_ &&
        identity.basis == IdentityBasis::kEngineLink) {
      notes_.emplace_back(kLinkNote);
      link_note_told_ = true;
    }
    gathered.push_back(Gathered(row, identity));
  }
  std::vector<bool> announced;
  try {
    announced = store_->RecordPage(*run_, gathered);
  } catch (const StoreFailure& failure) {
    return Fail(failure);
  }
  // Every row stays in the output here, so announced_ keeps, row by row, which ones the store
  // reported; RowsDelivered needs that to tell whether anything new went out.
  if (!settings_.only_new) {
    undelivered_ = std::move(gathered);
    announced_ = std::move(announced);
    return;
  }
  std::vector<DetailedRow> unseen;
  undelivered_.clear();
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!announced.at(i)) continue;
    unseen.push_back(std::move(rows[i]));
    undelivered_.push_back(std::move(gathered[i]));
  }
  // Only announced rows are left, so all flags are true: {true, false, true} keeps rows 0 and 2
  // and gives {true, true}.
  announced_.assign(undelivered_.size(), true);
  rows = std::move(unseen);
}

// Call this after a page's rows are written and before the next RecordPage, which replaces
// undelivered_; a page skipped here is never marked as delivered.
void StoreRecorder::RowsDelivered() {
  if (failed_ || undelivered_.empty()) return;
  try {
    store_->MarkDelivered(*run_, undelivered_);
  } catch (const StoreFailure& failure) {
    return Fail(failure);
  }
  // Once true it stays true for the whole run, and WriteFeed then rewrites the feed.
  for (const bool announced : announced_) delivered_new_ = delivered_new_ || announced;
  undelivered_.clear();
  announced_.clear();
}

void StoreRecorder::EndRun(StoredRunEnd end) {
  if (failed_) return;
  try {
    store_->EndRun(*run_, end);
  } catch (const StoreFailure& failure) {
    Fail(failure);
  }
}

// Leaves an existing feed file alone when the run delivered nothing new, but makes a missing one.
// It does not look at failed_, so a run whose recording broke off still tries to write the feed
// from what the store holds.
bool StoreRecorder::WriteFeed(const std::string& feed_path) {
  // A store that never opened has nothing to give; its failure was noted.
  if (!store_) return false;
  std::error_code error;
  if (!delivered_new_ && std::filesystem::exists(PathFromUtf8Name(feed_path), error)) return true;
  try {
    ReplaceFileWhole(
        feed_path,
        AtomFeed(store_->LatestFirstSeen(kFeedResults), store_->FeedId(),
                 FeedTitle(settings_.feed_named_after.value_or(StoreNameShown(store_path_)))));
    return true;
  } catch (const StoreFailure& failure) {
    notes_.push_back(FailureText(failure));
    return false;
  }
}

// Filters without recording. The store cannot learn of these rows, so kept_unknown_ remembers each
// keyword and identity already let through: a result unknown to the store that comes on pages 1
// and 2 is kept only on page 1.
void StoreRecorder::KeepUnknown(std::vector<DetailedRow>& rows) {
  std::vector<GatheredRow> gathered;
  gathered.reserve(rows.size());
  for (DetailedRow& row : rows) {
    gathered.push_back(Gathered(row, MakeUtf8TextsAndIdentify(row, engine_links_)));
  }
  std::vector<bool> known;
  try {
    known = store_->KnownResults(gathered);
  } catch (const StoreFailure& failure) {
    // Cleared before Fail, so later pages stop at the failed_ check in RecordPage and keep all
    // their rows.
    reading_only_ = false;
    return Fail(failure);
  }
  std::vector<DetailedRow> unknown;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!known[i] &&
        kept_unknown_.emplace(gathered[i].keyword.Bytes(), gathered[i].identity).second) {
      unknown.push_back(std::move(rows[i]));
    }
  }
  rows = std::move(unknown);
}

void StoreRecorder::Fail(const StoreFailure& failure) {
  // Read before failed_ is set, since only the first failure may switch to reading only. A later
  // one, such as a failed lookup in KeepUnknown, falls through to the note that the store is no
  // longer used.
  const bool first = !failed_;
  failed_ = true;
  notes_.push_back(FailureText(failure));
  if (first && settings_.only_new && store_ && !store_->CanWrite()) {
    reading_only_ = true;
    notes_.push_back(
        "jichuan-search: the run goes on without recording; --new still writes only the rows "
        "whose result the store does not hold.");
    return;
  }
  notes_.push_back(
      settings_.only_new
          ? "jichuan-search: the run goes on without the store, and --new can no longer tell "
            "new rows from known ones: every row is written from here on."
          : "jichuan-search: the run goes on without the store; every row is still written.");
}

StoredRunEnd StoredEndOf(HarvestEnd end) {
  switch (end) {
    case HarvestEnd::kInterrupted:
      return StoredRunEnd::kInterrupted;
    case HarvestEnd::kBlocked:
      return StoredRunEnd::kBlocked;
    case HarvestEnd::kSomeFailed:
      return StoredRunEnd::kFailed;
    case HarvestEnd::kAllDone:
    // An end without a case of its own is stored as done.
    default:
      return StoredRunEnd::kDone;
  }
}

}  // namespace jichuan
