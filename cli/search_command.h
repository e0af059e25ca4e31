// jichuan-search from its arguments to its exit status.
#pragma once

#include <cstddef>
#include <functional>
#include <istream>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_options.h"
#include "cli/output/row_writer.h"
#include "search/byte_text.h"

namespace jichuan {

// Takes each batch of a saved page's rows.
using SavedRowBatches = std::function<void(std::vector<DetailedRow>& rows)>;

// The most rows ScanSavedPage holds at a time.
inline constexpr size_t kSavedRowBatch = 4096;

// Scans the `body` of a saved page as the window's run scans a fetched body
// and hands its rows to `each_batch` as the scan finds them, in page order,
// at most kSavedRowBatch at a time, ranked from 1 across batches: besides the
// body no more than one batch is held, however many rows the page makes. The
// page names neither its keyword nor the engine that served it: a row is an
// advertisement when its URL is the default engine's advertisement redirect.
void ScanSavedPage(ByteText body, const SavedRowBatches& each_batch);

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
