// The searches of one jichuan-search run: one keyword or many, one result
// page or several, each page asked through the window's own search run and
// handed on as soon as it is scanned, so that a run holds one page's rows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/links/link_target.h"
#include "cli/output/row_writer.h"
#include "cli/run/engine_gate.h"
#include "search/byte_text.h"
#include "search/failure.h"
#include "search/search_run.h"
#include "search/verification_marks.h"

namespace jichuan {

struct HarvestPlan {
  std::vector<std::string> keywords_utf8;
  // Pages 1 to `pages` of each keyword. With `page_numbers`, page k is asked
  // with "&pn=" and 10 * (k - 1) appended to its search address; without, the
  // address is the window's and `pages` must be 1.
  int32_t pages = 1;
  bool page_numbers = false;
  ByteText engine_prefix = SearchAddressPrefix();
};

enum class HarvestEnd {
  kAllDone,      // every keyword searched
  kSomeFailed,   // at least one keyword's search failed; the others ran
  kBlocked,      // the engine asked for verification; the run stopped there
  kInterrupted,  // the gate was stopped from outside (the user interrupted)
};

struct HarvestOutcome {
  HarvestEnd end = HarvestEnd::kAllDone;
  // The first keyword (index into the plan) whose search was not finished:
  // the one blocked or interrupted; the number of keywords when the run ended
  // by itself, or was interrupted once the last keyword's last page was
  // taken whole. It and every keyword after it were not (fully) searched.
  size_t stopped_at = 0;
  // Rows handed on, all pages together.
  size_t rows = 0;
};

// One scanned page of a keyword: where it stands in the run, and its rows.
struct ScannedPage {
  size_t index = 0;  // of the keyword, 0-based
  size_t count = 0;  // keywords in the run
  const std::string& keyword_utf8;
  int32_t page = 1;
  size_t rows_so_far = 0;  // this page's rows included
};

// What became of a page handed on.
struct PageFate {
  // Taken whole (its rows with the lookups they need); false when it was
  // dropped, nothing of it kept: its lookups were stopped or met the
  // engine's verification answer.
  bool whole = true;
  // The engine asked for verification while the page's targets were looked
  // up; the run then ends blocked.
  std::optional<VerificationMark> mark;
};

// What a run does with what it finds.
class HarvestReport {
 public:
  virtual ~HarvestReport() = default;
  // The search of a keyword failed (blocked or not); `mark` is set when the
  // engine asked for verification. Not called for a search the stopped gate
  // kept from being sent.
  virtual void SearchFailed(const std::string& keyword_utf8, const Failure& failure,
                            const std::optional<VerificationMark>& mark) = 0;
  // The rows of a page (never empty; keyword order, page order, then the
  // page's own order; targets empty; each an advertisement when its URL is
  // the engine's advertisement redirect), handed on as soon as it is scanned.
  // Answers whether the page was taken whole: a page dropped leaves its
  // keyword not searched, and the run ends there (blocked with a mark,
  // else interrupted).
  virtual PageFate PageScanned(const ScannedPage& page, std::vector<DetailedRow>& rows) = 0;
  // The keyword at `index` needs nothing more: every page of it handed on
  // was taken whole and no page of it is left to ask, or its search failed
  // (and was reported). Called in keyword order, after the keyword's last
  // page was handed on; never for the keyword a run stopped at.
  virtual void KeywordEnded(size_t index) = 0;
};

// The rows of one result page as its scan finds them: the one place a
// scanned row becomes a DetailedRow. Each gets the page's keyword and number,
// its rank on the page (from 1, in page order) and whether it is an
// advertisement (its URL the engine's advertisement redirect,
// EngineLinks::IsAdLink); no target.
class FoundRows : public ResultRows {
 public:
  // `engine` outlives the rows found.
  FoundRows(ByteText keyword, int32_t page, const EngineLinks& engine)
      : keyword_(std::move(keyword)), page_(page), engine_(engine) {}

  void AppendRow(const ByteText& title, const ByteText& url) override;

  // The rows found and not taken yet; ranks go on across takings.
  std::vector<DetailedRow>& Rows() { return rows_; }
  // Forgets every row found: the next is ranked 1 again.
  void Clear() {
    rows_.clear();
    rank_ = 0;
  }

 private:
  ByteText keyword_;
  int32_t page_;
  const EngineLinks& engine_;
  int32_t rank_ = 0;
  std::vector<DetailedRow> rows_;
};

// The mark of a failure that says the engine asked for verification, or nothing.
std::optional<VerificationMark> VerificationMarkOf(const Failure& failure);

// Runs the plan: for each keyword (converted to GBK), pages 1 to N through
// RunSearch, stopping that keyword's pages at the first page without rows.
// Every request first passes `gate`. A failed keyword is reported and the run
// goes on with the next; a verification answer is reported, stops the gate
// and ends the run. A failed page's rows, if it had any, are handed on before
// the failure is reported. Once the gate is stopped from outside, the run
// ends interrupted without a report of its own; a page under way is scanned
// and handed on, and when it was taken whole as its keyword's last page, that
// keyword counts as searched. A keyword that is blank once trimmed asks
// nothing and gives no rows. Throws only what is not a Failure (std::bad_alloc) and what the
// report throws.
HarvestOutcome Harvest(const HarvestPlan& plan, const FetchPageFunction& fetch, EngineGate& gate,
                       HarvestReport& report);

}  // namespace jichuan
