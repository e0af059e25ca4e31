// The live searches of jichuan-search: one keyword or a list of them, one
// result page or several, with each row's target looked up on request.
#pragma once

#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/harvest.h"
#include "cli/link_resolver.h"

namespace jichuan {

// The sentence that follows a verification answer: the engine asked for
// verification, the mark seen, and a word to wait.
//   "jichuan-search: the engine asked for verification (Location: https://w...);
//    wait a while, an hour or more, before searching again."
std::string VerificationSentence(const VerificationMark& mark);

// Runs the searches `options` ask for (options.page_path unset) and writes
// the rows to `out` in the chosen format, with the columns of the options
// given: keyword with --keywords, page and rank with --pages, target with
// --resolve. Failures go to `err`: a failed keyword is reported and the run
// goes on; a verification answer shows the failure's text, then
// VerificationSentence, and ends the run. Rows had before a failure are
// written. Progress goes to `err` only when `err_is_terminal`.
// Returns 0 when every search was done, 1 when one failed, 3 when the engine
// asked for verification. Throws UsageFailure for a blank KEYWORD,
// CommandLineFailure when the keyword file cannot be read or the rows cannot
// be written.
int RunLiveSearch(const CliOptions& options, std::istream& in, std::ostream& out, std::ostream& err,
                  bool err_is_terminal);

}  // namespace jichuan
