// The searches of one jichuan-search run: one keyword or many, one result
// page or several, each page asked through the window's own search run and
// handed on as soon as it is scanned, so that a run holds one page's rows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/engine_gate.h"
#include "cli/row_writer.h"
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
  // by itself. It and every keyword after it were not (fully) searched.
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
  // Answers a verification mark when what it did with them (looking up their
  // targets) met the engine's verification answer; the run then ends blocked.
  virtual std::optional<VerificationMark> PageScanned(const ScannedPage& page,
                                                      std::vector<DetailedRow>& rows) = 0;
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
// and handed on. A keyword that is blank once trimmed asks nothing and gives
// no rows. Throws only what is not a Failure (std::bad_alloc) and what the
// report throws.
HarvestOutcome Harvest(const HarvestPlan& plan, const FetchPageFunction& fetch, EngineGate& gate,
                       HarvestReport& report);

}  // namespace jichuan
