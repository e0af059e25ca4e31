/*
 * Carries out a live run in a fixed order: the files are checked, the keywords settled, the result
 * pages harvested, the link targets filled in on request, and the rows written in one go at the
 * end. The whole plan stands before the first fetch, so an unusable keyword late in a list is
 * refused before any page is asked for. One report object takes the failures and the progress for
 * standard error and remembers whether a progress line stands there, since that line must be
 * cleared before other text follows.
 */
#include "cli/live_search.h"

#include <chrono>
#include <random>
#include <thread>

#include "cli/command_line_failure.h"
#include "cli/engine_gate.h"
#include "cli/keyword_list.h"
#include "cli/page_files.h"
#include "cli/program_streams.h"
#include "cli/row_writer.h"
#include "cli/run_checks.h"
#include "fetch/request_head.h"
#include "fetch/web_client.h"
#include "search/code_page.h"

namespace jichuan {
namespace {

using Clock = std::chrono::steady_clock;

// Progress shows only once a run has taken this long.
constexpr std::chrono::seconds kMoment(1);
// CR goes back to the start of the line and ESC [ K erases to its end, so what follows takes the
// place of the progress shown there.
constexpr std::string_view kClearLine = "\r\x1B[K";

// Failures and progress of a run on standard error. With one KEYWORD a
// failure shows exactly as the error box would; with a list, the keyword
// goes before it.
class StandardErrorReport : public HarvestReport {
 public:
  StandardErrorReport(std::ostream& err, bool name_keywords, bool terminal)
      : err_(err), name_keywords_(name_keywords), terminal_(terminal) {}

  void SearchFailed(const std::string& keyword_utf8, const Failure& failure,
                    const std::optional<VerificationMark>& mark) override {
    ClearProgress();
    const std::string text = FailureText(failure);
    // A failure with a mark goes without the keyword even in a list, because the sentence below
    // names it as the place the run stopped.
    if (name_keywords_ && !mark) {
      WriteAndFlush(err_, "jichuan-search: " + Quoted(keyword_utf8) + ": " + text + "\n");
    } else {
      WriteAndFlush(err_, text + "\n");
    }
    if (!mark) return;
    // With a list, the keyword it stopped at is where a later run can start.
    const std::string stopped_at =
        name_keywords_ ? " The run stopped at " + Quoted(keyword_utf8) + "." : "";
    WriteAndFlush(err_, VerificationSentence(*mark) + stopped_at + "\n");
  }

  void PageDone(size_t index, size_t count, const std::string& keyword_utf8, int32_t page,
                size_t rows_so_far) override {
    Show("jichuan-search: keyword " + std::to_string(index) + "/" + std::to_string(count) + " " +
         Quoted(keyword_utf8) + ", page " + std::to_string(page) + ", " +
         std::to_string(rows_so_far) + " rows");
  }

  void LookingUpTargets(size_t rows) {
    Show("jichuan-search: looking up the link targets of " + std::to_string(rows) + " rows");
  }

  // Writes nothing unless Show has put up a line, which it does only on a terminal, so redirected
  // errors get no escape sequence.
  void ClearProgress() {
    if (shown_) WriteAndFlush(err_, kClearLine);
    shown_ = false;
  }

 private:
  void Show(const std::string& line) {
    // Time counts from the making of the report and is looked at only when progress comes in: with
    // pages done after 0.4 s and 1.3 s, only the second is shown.
    if (!terminal_ || Clock::now() - start_ < kMoment) return;
    WriteAndFlush(err_, std::string(kClearLine) + line);
    shown_ = true;
  }

  std::ostream& err_;
  bool name_keywords_;
  bool terminal_;
  bool shown_ = false;
  Clock::time_point start_ = Clock::now();
};

// `whole_bound`: a link lookup must end within the timeout as a whole, where
// the engine's page, which may be large, is bounded only while it is silent.
WebClientSettings ClientSettings(const CliOptions& options, bool whole_bound) {
  WebClientSettings settings;
  if (options.timeout) {
    settings.bounds.connect = *options.timeout;
    settings.bounds.idle_read = *options.timeout;
    if (whole_bound) settings.bounds.whole = *options.timeout;
  }
  settings.user_agent = options.user_agent.value_or(std::string(DefaultUserAgent()));
  settings.extra_authority_file = options.cacert_path;
  return settings;
}

// The keywords of the --keywords list from --start-at on, each one GBK can hold.
std::vector<std::string> SendableKeywords(const std::string& path, const CliOptions& options,
                                          std::istream& in) {
  const std::string source = KeywordSourceName(path);
  std::vector<ListedKeyword> listed = ReadKeywordFile(path, in, options.keywords_encoding);
  // The list is cut before the keywords are checked, so one that GBK cannot hold does not stop a
  // resumed run when it stands before the starting keyword.
  if (options.start_at_utf8) listed = KeywordsFrom(listed, *options.start_at_utf8, source);
  std::vector<std::string> keywords;
  for (ListedKeyword& keyword : listed) {
    // Comes before the move, which leaves the keyword's text unspecified.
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
  // --pages 1 and no --pages both plan one page; they differ in this flag and in the page and rank
  // columns of the rows.
  plan.page_numbers = options.pages.has_value();
  if (options.engine_prefix) plan.engine_prefix = ByteText(Utf8ToGbk(*options.engine_prefix));
  return plan;
}

PauseFunction Pause(std::chrono::milliseconds delay) {
  if (delay.count() == 0) return nullptr;
  // Copies of the returned function share this one generator; held by value, each copy would
  // repeat the same random delays.
  auto random = std::make_shared<std::mt19937_64>(std::random_device()());
  return [delay, random] { std::this_thread::sleep_for(JitteredDelay(delay, *random)); };
}

int ExitStatus(HarvestEnd end) {
  switch (end) {
    case HarvestEnd::kBlocked:
      return 3;
    case HarvestEnd::kSomeFailed:
      return 1;
    case HarvestEnd::kAllDone:
    default:
      return 0;
  }
}

}  // namespace

std::string VerificationSentence(const VerificationMark& mark) {
  return "jichuan-search: the engine asked for verification instead of answering (" +
         std::string(mark.kind) + ": " + GbkToUtf8(mark.seen.View()) +
         "); wait a while, an hour or more, before searching again.";
}

int RunLiveSearch(const CliOptions& options, std::istream& in, std::ostream& out, std::ostream& err,
                  bool err_is_terminal) {
  CheckRunFiles(options);
  const HarvestPlan plan = Plan(options, in);
  const auto client = std::make_shared<const WebClient>(ClientSettings(options, false));
  FetchPageFunction fetch = [client](const ByteText& address) {
    return client->FetchPage(address);
  };
  if (options.save_page_path) fetch = SavingPageTo(*options.save_page_path, std::move(fetch));

  StandardErrorReport report(err, options.keywords_path.has_value(), err_is_terminal);
  HarvestOutcome outcome = Harvest(plan, fetch, Pause(options.delay), report);
  std::vector<std::string> unresolved;
  if (options.resolve) {
    report.LookingUpTargets(outcome.rows.size());
    const WebClient link_client(ClientSettings(options, true));
    // The targets go into the outcome's own rows, whatever the harvest's end, so rows had before a
    // failure are looked up too. The reasons wait until the progress line is gone.
    unresolved =
        FillTargets(outcome.rows, plan.engine_prefix, [&link_client](const ByteText& link) {
          return link_client.Exchange(link);
        }).reasons;
  }
  report.ClearProgress();
  for (const std::string& reason : unresolved) WriteAndFlush(err, reason + "\n");

  const RowColumns columns{options.keywords_path.has_value(), options.pages.has_value(),
                           options.resolve};
  if (!WriteAndFlush(out, FormatRows(outcome.rows, columns, options.format, options.encoding))) {
    throw CommandLineFailure("jichuan-search: cannot write the rows to standard output");
  }
  // Only the harvest counts here: a link whose target was not found leaves the status as it is.
  return ExitStatus(outcome.end);
}

}  // namespace jichuan
