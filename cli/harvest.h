// The searches of one jichuan-search run: one keyword or many, one result
// page or several, each page asked through the window's own search run.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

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
  kAllDone,     // every keyword searched
  kSomeFailed,  // at least one keyword's search failed; the others ran
  kBlocked,     // the engine asked for verification; the run stopped there
};

struct HarvestOutcome {
  // Keyword order, then page order, then page order of rows; targets left empty.
  std::vector<DetailedRow> rows;
  HarvestEnd end = HarvestEnd::kAllDone;
};

// What a run tells while it goes.
class HarvestReport {
 public:
  virtual ~HarvestReport() = default;
  // The search of a keyword failed (blocked or not); `mark` is set when the
  // engine asked for verification.
  virtual void SearchFailed(const std::string& keyword_utf8, const Failure& failure,
                            const std::optional<VerificationMark>& mark) = 0;
  // A page was scanned: keyword `index` (1-based) of `count`, and all rows so far.
  virtual void PageDone(size_t index, size_t count, const std::string& keyword_utf8, int32_t page,
                        size_t rows_so_far) = 0;
};

// Called before every request to the engine but the first.
using PauseFunction = std::function<void()>;

// The mark of a failure that says the engine asked for verification, or nothing.
std::optional<VerificationMark> VerificationMarkOf(const Failure& failure);

// Runs the plan: for each keyword (converted to GBK, "?" for what GBK cannot
// hold), pages 1 to N through RunSearch, stopping that keyword's pages at the
// first page without rows. A failed keyword is reported and the run goes on
// with the next; a verification answer is reported and ends the run. Rows
// appended before a failure are kept. A keyword that is blank once trimmed
// asks nothing and gives no rows. Throws only what is not a Failure
// (std::bad_alloc).
HarvestOutcome Harvest(const HarvestPlan& plan, const FetchPageFunction& fetch,
                       const PauseFunction& pause, HarvestReport& report);

}  // namespace jichuan
