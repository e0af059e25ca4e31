// jichuan-search --list: the results the store holds, written as rows.
#pragma once

#include <istream>
#include <ostream>

#include "cli/cli_options.h"
#include "store/result_store.h"

namespace jichuan {

// The row a stored result is written as: its keyword, the page, rank, title,
// URL and target it was last seen with, whether it is an advertisement, and
// when it was first and last seen and how often.
DetailedRow ListedRow(const StoredResult& result);

// Writes the results of the store (--store, else the user's own) that
// `options` ask for to `out` or the --output file, as they are read: those of
// the KEYWORD (as a search would send it), of each keyword of the --keywords
// file, or all; with --since only those first seen on that day or later. They
// come in keyword order, then by first seen, in the chosen format with every
// column: keyword, page, rank, target, ad and the seen group; --clean and
// --no-ads apply as to a search's rows. The user's own
// store when it does not exist yet lists nothing; it is not made.
// Throws RefusedInputFailure when --store names no file, or for the keyword
// file and keywords as a search refuses them; ForeignStoreFailure for a file
// that is not a store of ours; StoreFailure when the store cannot be read;
// CommandLineFailure when the rows cannot be written.
void ListStoredResults(const CliOptions& options, std::istream& in, std::ostream& out);

}  // namespace jichuan
