// jichuan-search from its arguments to its exit status.
#pragma once

#include <functional>
#include <istream>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_options.h"
#include "cli/output/row_writer.h"

namespace jichuan {

// The rows of the saved page at `page_path` ("-": standard input), in page
// order, scanned as the window's run scans a fetched body, ranked from 1. The
// page names neither its keyword nor the engine that served it: a row is an
// advertisement when its URL is the default engine's advertisement redirect.
std::vector<DetailedRow> ReadSavedPageRows(const std::string& page_path,
                                           std::istream& standard_input);

// Called with the options of a search that fetches, before anything is read
// or fetched.
using BeforeLiveSearch = std::function<void(const CliOptions& options)>;

// Exit status 0 with the rows on `out` or in the --output file; 1 with the
// failure's message as the error box shows it (UTF-8) on `err`; 2 with a
// one-line usage message on `err`; 3 when the engine asked for verification
// (RunLiveSearch); 2 also for a file that is not a store of ours. --list
// writes the stored results (ListStoredResults) and gives 0, 1 when the
// store cannot be read. --help writes the help text to `out` and gives 0. Progress
// of long runs goes to `err` only when `err_is_terminal`.
// `before_live_search`, when given, is called once for a run that fetches
// (not --help, not --page, not --list).
int RunSearchCommand(std::span<const std::string_view> args, std::istream& in, std::ostream& out,
                     std::ostream& err, bool err_is_terminal = false,
                     const BeforeLiveSearch& before_live_search = {});

}  // namespace jichuan
