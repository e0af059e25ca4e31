#include "cli/run/live_search.h"

#include <chrono>
#include <mutex>
#include <optional>
#include <random>

#include "cli/command_line_failure.h"
#include "cli/exit_status.h"
#include "cli/links/link_resolver.h"
#include "cli/output/control_characters.h"
#include "cli/output/row_cleaning.h"
#include "cli/output/row_output.h"
#include "cli/output/row_writer.h"
#include "cli/program_streams.h"
#include "cli/recording/store_recorder.h"
#include "cli/run/engine_gate.h"
#include "cli/run/failed_keyword_file.h"
#include "cli/run/harvest.h"
#include "cli/run/keyword_list.h"
#include "cli/run/ordered_worker.h"
#include "cli/run/page_files.h"
#include "cli/run/resume_command.h"
#include "cli/run/run_checks.h"
#include "cli/run/run_interruption.h"
#include "fetch/request_head.h"
#include "fetch/web/web_client.h"
#include "search/code_page.h"
#include "store/store_name.h"

namespace jichuan {
namespace {

using Clock = std::chrono::steady_clock;

// Pages scanned ahead of the store: enough to ride out a checkpoint, whose
// flush of a large store can take as long as dozens of near searches.
constexpr std::size_t kPagesWaitingToBeRecorded = 64;

// Progress shows only once a run has taken this long.
constexpr std::chrono::seconds kMoment(1);
constexpr std::string_view kClearLine = "\r\x1B[K";

// Progress on standard error, one line redrawn in place, on a terminal only,
// and the run's other lines there. The recording thread tells too.
class ProgressLine {
 public:
  ProgressLine(std::ostream& err, bool terminal) : err_(err), terminal_(terminal) {}

  void Show(const std::string& line) {
    std::lock_guard lock(mutex_);
    if (!terminal_ || Clock::now() - start_ < kMoment) return;
    WriteAndFlush(err_,
                  std::string(kClearLine) + ShowControlCharacters(line, OutputEncoding::kUtf8));
    shown_ = true;
  }

  void Clear() {
    std::lock_guard lock(mutex_);
    ClearShown();
  }

  // Writes `line` and its line end, the progress line cleared first.
  void Tell(const std::string& line) {
    std::lock_guard lock(mutex_);
    ClearShown();
    WriteAndFlush(err_, MessageLine(line));
  }

 private:
  void ClearShown() {
    if (shown_) WriteAndFlush(err_, kClearLine);
    shown_ = false;
  }

  std::mutex mutex_;
  std::ostream& err_;
  bool terminal_;
  bool shown_ = false;
  Clock::time_point start_ = Clock::now();
};

// "jichuan-search: keyword 2/30 "kw", page 1": where the run stands, for
// its progress line.
std::string Whereabouts(const ScannedPage& page) {
  return "jichuan-search: keyword " + std::to_string(page.index + 1) + "/" +
         std::to_string(page.count) + " " + Quoted(page.keyword_utf8) + ", page " +
         std::to_string(page.page);
}

// Where a live run's findings go: the rows to their output page by page,
// failures and progress to standard error, failed keywords to --failed.
// With one KEYWORD a failure shows exactly as the error box would; with a
// list, the keyword goes before it. With a store, each page is recorded,
// its rows written, and then recorded as delivered, on a thread of the
// report's own, while the next page is fetched. Which keywords are searched
// is what that thread wrote: the resume line and --failed follow it, and so
// do the last words of a second Ctrl-C.
class LiveRunReport : public HarvestReport {
 public:
  struct Outputs {
    RowOutput& rows;
    std::ostream& err;
    RowStreamWriter& writer;
    FailedKeywordFile* failed;  // null without --failed
    RowsLeftOut left_out;
    StoreRecorder* store;  // null without the store
  };

  // `look_up` (none without --resolve) asks a link through the gate;
  // `stop_requests` stops the gate at once when a lookup meets verification;
  // `resume_line` gives the line that tells how to go on from the keyword
  // at an index (none past the last).
  LiveRunReport(const Outputs& outputs, bool name_keywords, bool terminal, ExchangeFunction look_up,
                std::function<void()> stop_requests, const ByteText& engine_prefix,
                std::function<std::string(size_t)> resume_line)
      : outputs_(outputs),
        name_keywords_(name_keywords),
        terminal_(terminal),
        progress_(outputs.err, terminal),
        look_up_(std::move(look_up)),
        stop_requests_(std::move(stop_requests)),
        engine_links_(engine_prefix),
        resume_line_(std::move(resume_line)) {
    PrepareLastWords();
    if (outputs_.store) recording_.emplace(kPagesWaitingToBeRecorded);
  }

  void SearchFailed(const std::string& keyword_utf8, const Failure& failure,
                    const std::optional<VerificationMark>& mark) override {
    progress_.Clear();
    const std::string text = FailureText(failure);
    if (name_keywords_ && !mark) {
      Tell("jichuan-search: " + Quoted(keyword_utf8) + ": " + text);
    } else {
      Tell(text);
    }
    if (mark) return Blocked(keyword_utf8, *mark);
    if (outputs_.failed) outputs_.failed->Add(keyword_utf8);
  }

  PageFate PageScanned(const ScannedPage& page, std::vector<DetailedRow>& rows) override {
    LeaveOutRows(rows, outputs_.left_out);
    if (look_up_ && !rows.empty()) {
      const LinkLookupOutcome lookups = LookUpTargets(page, rows);
      if (lookups.mark) {
        progress_.Clear();
        Blocked(page.keyword_utf8, *lookups.mark);
        return {.whole = false, .mark = lookups.mark};
      }
      if (lookups.stopped) return {.whole = false, .mark = std::nullopt};
    }
    if (recording_) {
      recording_->Post([this, rows = std::move(rows)]() mutable { RecordAndWrite(rows); });
    } else {
      outputs_.rows.Write(outputs_.writer.Rows(rows));
    }
    progress_.Show(Whereabouts(page) + ", " + std::to_string(page.rows_so_far) + " rows");
    return {};
  }

  void KeywordEnded(size_t index) override {
    if (recording_) {
      recording_->Post([this, index] { Searched(index); });
    } else {
      Searched(index);
    }
  }

  // Clears the progress line for good, as the run ends, once every page
  // scanned is recorded and written. Throws what recording or writing threw.
  void EndPages() {
    if (recording_) recording_->Finish();
    progress_.Clear();
  }

  // The first keyword whose pages were not all written: the keywords before
  // it are searched. Once EndPages returned.
  size_t FirstNotSearched() const { return searched_; }

  void Tell(const std::string& line) { progress_.Tell(line); }

  void TellStoreNotes() {
    for (const std::string& note : outputs_.store->TakeNotes()) Tell(note);
  }

 private:
  void RecordAndWrite(std::vector<DetailedRow>& rows) {
    if (rows.empty()) return;
    outputs_.store->RecordPage(rows);
    TellStoreNotes();
    outputs_.rows.Write(outputs_.writer.Rows(rows));
    outputs_.store->RowsDelivered();
    TellStoreNotes();
  }

  // Every page of the keyword at `index` is written, and so are those before.
  void Searched(size_t index) {
    searched_ = index + 1;
    PrepareLastWords();
  }

  // What a second Ctrl-C leaves on standard error: how to go on from the
  // first keyword not searched.
  void PrepareLastWords() {
    const std::string line = resume_line_(searched_);
    if (line.empty()) return RunInterruption::PrepareLastWords("");
    RunInterruption::PrepareLastWords((terminal_ ? std::string(kClearLine) : "") + line + "\n");
  }

  LinkLookupOutcome LookUpTargets(const ScannedPage& page, std::vector<DetailedRow>& rows) {
    progress_.Show(Whereabouts(page) + ", looking up " + std::to_string(rows.size()) +
                   " link targets");
    LinkLookupOutcome lookups = FillTargets(rows, engine_links_, look_up_, stop_requests_);
    for (const std::string& reason : lookups.reasons) Tell(reason);
    return lookups;
  }

  // With a list, the keyword it stopped at is where a later run can start.
  void Blocked(const std::string& keyword_utf8, const VerificationMark& mark) {
    const std::string stopped_at =
        name_keywords_ ? " The run stopped at " + Quoted(keyword_utf8) + "." : "";
    Tell(VerificationSentence(mark) + stopped_at);
  }

  Outputs outputs_;
  bool name_keywords_;
  bool terminal_;
  ProgressLine progress_;
  ExchangeFunction look_up_;
  std::function<void()> stop_requests_;
  EngineLinks engine_links_;
  std::function<std::string(size_t)> resume_line_;
  // Written by the recording thread while it runs, read once it finished.
  size_t searched_ = 0;
  // Last, so its jobs, which use the members above, end first.
  std::optional<OrderedWorker> recording_;
};

WebClientSettings ClientSettings(const CliOptions& options) {
  WebClientSettings settings;
  if (options.timeout) {
    settings.bounds.connect = *options.timeout;
    settings.bounds.idle_read = *options.timeout;
  }
  settings.bounds.whole = options.max_time;
  settings.user_agent = options.user_agent.value_or(std::string(DefaultUserAgent()));
  settings.extra_authority_file = options.cacert_path;
  try {
    settings.proxies = ChooseProxies(options.proxy, ProcessEnvironmentVariable);
  } catch (const ProxyVariableFailure& failure) {
    throw RefusedInputFailure("jichuan-search: " + failure.Message().Bytes());
  }
  return settings;
}

// The keywords of the --keywords list from --start-at on, each one GBK can hold.
std::vector<std::string> SendableKeywords(const std::string& path, const CliOptions& options,
                                          std::istream& in) {
  const std::string source = KeywordSourceName(path);
  std::vector<ListedKeyword> listed = ReadKeywordFile(path, in, options.keywords_encoding);
  if (options.start_at_utf8) listed = KeywordsFrom(listed, *options.start_at_utf8, source);
  std::vector<std::string> keywords;
  for (ListedKeyword& keyword : listed) {
    RefuseUnsendableKeyword(keyword.utf8, KeywordPlace(keyword, source));
    keywords.push_back(std::move(keyword.utf8));
  }
  return keywords;
}

HarvestPlan Plan(const CliOptions& options, std::istream& in) {
  HarvestPlan plan;
  if (options.keywords_path) {
    plan.keywords_utf8 = SendableKeywords(*options.keywords_path, options, in);
  } else {
    if (TrimBlanks(ByteText(Utf8ToGbk(options.keyword_utf8))).IsEmpty()) {
      throw UsageFailure("the KEYWORD is blank");
    }
    RefuseUnsendableKeyword(options.keyword_utf8);
    plan.keywords_utf8 = {options.keyword_utf8};
  }
  plan.pages = options.pages.value_or(1);
  plan.page_numbers = options.pages.has_value();
  if (options.engine_prefix) plan.engine_prefix = ByteText(Utf8ToGbk(*options.engine_prefix));
  return plan;
}

// The words as the user's shell would take them back, one text.
std::string ShellWords(std::span<const std::string_view> args) {
  std::string words;
  for (std::string_view arg : args) words += (words.empty() ? "" : " ") + ShellWord(arg);
  return words;
}

// The words with the password of the --store name (given alone or as
// "--store=NAME") made over by `hide`: StoreNameShown for the run's record,
// StoreNameWithoutPassword for a command to run again.
std::vector<std::string> WithStorePassword(std::span<const std::string_view> args,
                                           const CliOptions& options,
                                           std::string (*hide)(std::string_view)) {
  std::vector<std::string> words(args.begin(), args.end());
  if (!options.store_path || !IsPostgresqlStoreName(*options.store_path)) return words;
  const std::string& name = *options.store_path;
  for (std::string& word : words) {
    if (word == name) word = hide(name);
    if (word == "--store=" + name) word = "--store=" + hide(name);
  }
  return words;
}

std::vector<std::string_view> Views(const std::vector<std::string>& words) {
  return std::vector<std::string_view>(words.begin(), words.end());
}

// Opens the store of a run that uses one, before the first request, and
// tells at once when it could not.
std::optional<StoreRecorder> OpenStore(const CliOptions& options,
                                       std::span<const std::string_view> args,
                                       const HarvestPlan& plan, std::ostream& err) {
  std::optional<StoreRecorder> recorder;
  if (!options.UsesStore()) return recorder;
  const bool named_list = options.keywords_path && *options.keywords_path != "-";
  recorder.emplace(StoreRecorderSettings{
      .store_path = options.store_path,
      .only_new = options.only_new,
      .resolve = options.resolve,
      .engine_prefix = plan.engine_prefix,
      .options_utf8 = ShellWords(Views(WithStorePassword(args, options, StoreNameShown))),
      .feed_named_after = named_list ? options.keywords_path : std::nullopt,
      .tell_now = [&err](const std::string& line) { WriteAndFlush(err, MessageLine(line)); },
      .give_up = &RunInterruption::Interrupted});
  for (const std::string& note : recorder->TakeNotes()) WriteAndFlush(err, MessageLine(note));
  return recorder;
}

// Records the run's end and writes the feed, after an interrupt too: what
// was recorded is true. Gives whether the store and the feed did their part.
bool CloseStore(StoreRecorder& store, const CliOptions& options, HarvestEnd end,
                LiveRunReport& report) {
  store.EndRun(StoredEndOf(end));
  const bool fed = !options.feed_path || store.WriteFeed(*options.feed_path);
  report.TellStoreNotes();
  return fed && !store.Failed();
}

void EndFailedRun(StoreRecorder& store, LiveRunReport& report) {
  try {
    report.EndPages();
  } catch (const Failure&) {
    // Already being thrown.
  }
  store.EndRun(StoredRunEnd::kFailed);
}

int StatusOfEnd(HarvestEnd end) {
  switch (end) {
    case HarvestEnd::kInterrupted:
      return RunInterruption::ExitStatus();
    case HarvestEnd::kBlocked:
      return kExitVerificationAsked;
    case HarvestEnd::kSomeFailed:
      return kExitFailed;
    case HarvestEnd::kAllDone:
    default:
      return kExitDone;
  }
}

// Where an interrupted run stopped and the command that goes on from there;
// empty when every keyword was searched.
std::string ResumeLine(const CliOptions& options, std::span<const std::string_view> args,
                       const HarvestPlan& plan, size_t stopped_at) {
  if (stopped_at >= plan.keywords_utf8.size()) return "";
  const std::string& keyword = plan.keywords_utf8[stopped_at];
  const std::vector<std::string> words = WithStorePassword(args, options, StoreNameWithoutPassword);
  if (!options.keywords_path) {
    return "jichuan-search: interrupted before " + Quoted(keyword) +
           " was searched; to search it again: " + ResumeCommand(Views(words), "");
  }
  return "jichuan-search: interrupted at keyword " + std::to_string(stopped_at + 1) + " of " +
         std::to_string(plan.keywords_utf8.size()) + ", " + Quoted(keyword) +
         "; to go on from there: " + ResumeCommand(Views(words), keyword);
}

}  // namespace

std::string VerificationSentence(const VerificationMark& mark) {
  return "jichuan-search: the engine asked for verification instead of answering (" +
         std::string(mark.kind) + ": " + GbkToUtf8(mark.seen.View()) +
         "); wait a while, an hour or more, before searching again.";
}

int RunLiveSearch(const CliOptions& options, std::span<const std::string_view> args,
                  std::istream& in, std::ostream& out, std::ostream& err, bool err_is_terminal) {
  CheckRunFiles(options);
  const HarvestPlan plan = Plan(options, in);
  std::optional<FailedKeywordFile> failed;
  if (options.failed_path) failed.emplace(*options.failed_path);

  RunInterruption interruption;
  EngineGate gate(options.delay, std::random_device()(), &RunInterruption::Interrupted);
  const auto client = std::make_shared<const WebClient>(ClientSettings(options));
  FetchPageFunction fetch = [client](const ByteText& address) {
    return client->FetchPage(address);
  };
  if (options.save_page_path) fetch = SavingPageTo(*options.save_page_path, std::move(fetch));
  ExchangeFunction look_up;
  if (options.resolve) {
    look_up = [client, &gate](const ByteText& link) {
      gate.Pass();
      return client->Exchange(link);
    };
  }

  std::optional<StoreRecorder> store = OpenStore(options, args, plan, err);

  const RowColumns columns{options.keywords_path.has_value(), options.pages.has_value(),
                           options.resolve, options.row_texts == RowTexts::kCleaned};
  RowOutput rows(options, out);
  if (rows.CutNote()) WriteAndFlush(err, MessageLine(*rows.CutNote()));
  RowStreamWriter writer(columns, options.format, options.encoding, rows.Prior(),
                         options.csv_fields, rows.Texts(options.row_texts));
  rows.Write(writer.Opening());
  LiveRunReport report(
      {rows, err, writer, failed ? &*failed : nullptr, options.rows_left_out,
       store ? &*store : nullptr},
      options.keywords_path.has_value(), err_is_terminal, look_up, [&gate] { gate.Stop(); },
      plan.engine_prefix,
      [&](size_t stopped_at) { return ResumeLine(options, args, plan, stopped_at); });
  HarvestOutcome outcome;
  try {
    outcome = Harvest(plan, fetch, gate, report);
    report.EndPages();
    rows.Write(writer.Closing());
  } catch (const CommandLineFailure&) {
    // The rows could not be written: the run failed, and the store says so
    // once no page is being recorded.
    if (store) EndFailedRun(*store, report);
    throw;
  }

  const size_t stopped_at = report.FirstNotSearched();
  for (size_t i = stopped_at; failed && i < plan.keywords_utf8.size(); ++i) {
    failed->Add(plan.keywords_utf8[i]);
  }
  if (outcome.end == HarvestEnd::kInterrupted) {
    const std::string resume = ResumeLine(options, args, plan, stopped_at);
    report.Tell(resume.empty() ? "jichuan-search: interrupted once every keyword was searched."
                               : resume);
  }
  const bool stored = !store || CloseStore(*store, options, outcome.end, report);
  const int status = StatusOfEnd(outcome.end);
  return status == kExitDone && !stored ? kExitFailed : status;
}

}  // namespace jichuan
