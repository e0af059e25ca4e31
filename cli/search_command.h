// jichuan-search from its arguments to its exit status.
#pragma once

#include <istream>
#include <ostream>
#include <span>
#include <string_view>
#include <vector>

#include "cli/cli_options.h"
#include "cli/row_writer.h"

namespace jichuan {

// The rows of the search, or of the page scan, that `options` ask for, in
// page order. A search runs exactly as the window's fetch button does, with
// the keyword converted to GBK ("?" for what GBK cannot hold). Throws
// UsageFailure when the keyword is blank, and whatever the run throws.
std::vector<ResultRow> CollectRows(const CliOptions& options, std::istream& standard_input);

// Exit status 0 with the rows on `out`; 1 with the failure's message as the
// error box shows it (UTF-8) on `err`; 2 with a one-line usage message on
// `err`. --help writes the help text to `out` and gives 0.
int RunSearchCommand(std::span<const std::string_view> args, std::istream& in, std::ostream& out,
                     std::ostream& err);

}  // namespace jichuan
