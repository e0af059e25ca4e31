// The live searches of jichuan-search: one keyword or a list of them, one
// result page or several, with each row's target looked up on request; rows
// are written as each page comes, and an interrupted run says how to go on.
#pragma once

#include <istream>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "cli/cli_options.h"
#include "search/verification_marks.h"

namespace jichuan {

// The sentence that follows a verification answer: the engine asked for
// verification, the mark seen, and a word to wait.
//   "jichuan-search: the engine asked for verification instead of answering
//    (Location: https://w...); wait a while, an hour or more, before searching
//    again."
std::string VerificationSentence(const VerificationMark& mark);

// Runs the searches `options` (read from `args`) ask for (options.page_path
// unset) and writes each page's rows in the chosen format, to `out` or the
// --output file (RowOutput, continued with --start-at), as soon
// as the page is scanned (and its targets looked up, with --resolve), with
// the columns of the options given: keyword with --keywords, page and rank
// with --pages, target with --resolve. Every request to the engine passes one
// gate that keeps --delay between any two starts. Failures go to `err`: a
// failed keyword is reported and the run goes on; a verification answer, to
// a page or to a link's lookup, shows the failure's text, then
// VerificationSentence, and ends the run before any further request. With
// --failed, the keywords that failed or were not reached are written there.
// A page is written whole, its targets looked up, or not at all: a page whose
// lookups were stopped or met a verification answer is dropped, and its
// keyword is not searched. SIGINT or SIGTERM stops the run: nothing more is
// asked, the output is closed (a JSON array ends), and one line on `err`
// gives the command that goes on from the first keyword whose pages were not
// all written; a second SIGINT writes that line and ends the process at once.
// --failed lists the keywords from that one on. Progress goes to `err` only
// when `err_is_terminal`.
// With --store, --new or --feed the store (the user's own unless --store
// names one) is opened before the first request and each page's rows are
// recorded before they are written, and recorded as delivered once written
// (StoreRecorder); with --new only the rows of results the run is to
// announce are written. At the end, an interrupted one too, the run's end is
// recorded and the --feed file written when the run announced a result. A store that
// cannot be opened or written is told on `err` and the rows still all written.
// Returns 0 when every search was done, 1 when one failed or the store or the
// feed could not be written, 3 when the engine asked for verification, 130 or
// 143 when interrupted (3, 130 and 143 over a store's failure). Throws
// UsageFailure for a blank KEYWORD, RefusedInputFailure for keywords or files
// it cannot use and for a proxy variable that is no proxy address
// (ChooseProxies, with --proxy), ForeignStoreFailure for a --store file that
// is not a store of ours, CommandLineFailure when the keyword file cannot be
// read or the rows cannot be written.
int RunLiveSearch(const CliOptions& options, std::span<const std::string_view> args,
                  std::istream& in, std::ostream& out, std::ostream& err, bool err_is_terminal);

}  // namespace jichuan
