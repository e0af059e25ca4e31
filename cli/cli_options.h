// The command line of jichuan-search: what the user asked for, or why the
// words given are not a command.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cli/command_line_failure.h"
#include "cli/output/row_cleaning.h"
#include "cli/output/row_writer.h"
#include "cli/run/keyword_list.h"

namespace jichuan {

struct CliOptions {
  bool help = false;
  // Show the program's name and version in place of a run.
  bool version = false;
  // The keyword arguments joined with single blanks, UTF-8 as the terminal gave them.
  std::string keyword_utf8;
  // A saved page body to scan instead of fetching; "-" is standard input.
  std::optional<std::string> page_path;
  OutputFormat format = OutputFormat::kTsv;
  OutputEncoding encoding = OutputEncoding::kUtf8;
  // --csv-raw: CSV fields as they are, without the spreadsheet's guard.
  CsvFields csv_fields = CsvFields::kSpreadsheetSafe;
  // --clean: titles and URLs as text and an ad column.
  RowTexts row_texts = RowTexts::kAsOnThePage;
  // --clean leaves out the script-string headings, --no-ads the advertisements.
  RowsLeftOut rows_left_out;
  // Replaces SearchAddressPrefix; UTF-8 as given.
  std::optional<std::string> engine_prefix;
  // Connect and idle-read bound of the fetch.
  std::optional<std::chrono::milliseconds> timeout;
  // Where the fetched body goes, byte for byte, when the fetch succeeds.
  std::optional<std::string> save_page_path;
  // A file of keywords, one a line, in place of KEYWORD arguments; "-" is
  // standard input.
  std::optional<std::string> keywords_path;
  // Result pages 1 to N of each keyword (1 to 50), each asked with "&pn=".
  std::optional<int32_t> pages;
  // The pause between two requests to the engine, before jitter.
  std::chrono::milliseconds delay{2000};
  // Look up where each of the engine's redirect links leads.
  bool resolve = false;
  // Replaces the User-Agent line's value.
  std::optional<std::string> user_agent;
  // A certificate authority file trusted besides the system's, for https.
  std::optional<std::string> cacert_path;
  // --proxy as given, checked by ReadProxyAddress; "" for no proxy at all.
  std::optional<std::string> proxy;
  // How the keyword file is written.
  KeywordFileEncoding keywords_encoding = KeywordFileEncoding::kUtf8;
  // With --keywords: the run starts at the first keyword equal to this one.
  std::optional<std::string> start_at_utf8;
  // Where the rows go instead of standard output; continued with --start-at.
  std::optional<std::string> output_path;
  // Where the keywords that failed or were not reached are written, one a line.
  std::optional<std::string> failed_path;
  // Bound on one whole request, connecting to last byte.
  std::chrono::milliseconds max_time{120'000};
  // The store every row of the run is recorded in; with --new, --feed or
  // --list and none named, the user's own (UsersOwnStorePath).
  std::optional<std::string> store_path;
  // Write only the rows whose result the store had never seen.
  bool only_new = false;
  // Where the Atom feed of the store's latest results goes after the run.
  std::optional<std::string> feed_path;
  // Write what the store holds instead of searching.
  bool list = false;
  // With --list: only results first seen on this day (UTC) or later,
  // "YYYY-MM-DD".
  std::optional<std::string> since;

  // Whether the run reads or writes a store.
  bool UsesStore() const { return store_path || only_new || feed_path || list; }
};

// Where an option may be given, and what it does to the reading.
enum class OptionScope {
  // Any run: a search, or the scan of a --page.
  kAnyRun,
  // Only a search that fetches: refused with --page.
  kSearchOnly,
  // Answered in place of a run (--help): the reading stops at it, and only
  // its whole word names it ("--help=yes" is an unknown option).
  kInsteadOfARun,
};

struct CliOptionDeclaration;

// Checks `value` ("" for an option that takes none) and keeps it in
// `options`. Throws UsageFailure naming `option` when the value is not one it
// takes, such as "--pages takes a whole number from 1 to 50, not \"51\"".
using ApplyOptionValue = void (*)(const CliOptionDeclaration& option, std::string_view value,
                                  CliOptions& options);

// One option of jichuan-search. The table of them (CliOptionTable) is the one
// place an option is declared: the reading, its refusals and the help text
// follow it, and a manual page or a completion can be made from it.
struct CliOptionDeclaration {
  // The long form, "--format"; refusals name the option by it.
  std::string_view name{};
  // The short form, "-h"; empty when there is none.
  std::string_view short_name{};
  // What the help calls the value, "FORMAT"; empty when the option takes none.
  std::string_view value_name{};
  OptionScope scope = OptionScope::kAnyRun;
  // The words the value may be when it is one of a few ("tsv", "csv",
  // "json"); empty for any other value.
  std::span<const std::string_view> choices{};
  // The help's explanation of the option; each "\n" starts a line indented
  // under the first.
  std::string_view help{};
  ApplyOptionValue apply = nullptr;

  bool TakesValue() const { return !value_name.empty(); }
};

// Every option of jichuan-search, in the order the help lists them.
std::span<const CliOptionDeclaration> CliOptionTable();

// The one-line synopsis, without a line end.
std::string_view UsageLine();
// The --help text: the synopsis, one entry per option of CliOptionTable (its
// forms and value, then its explanation from the same column on), and notes
// on the output and the exit status; it ends in a line end.
std::string_view HelpText();

// Reads the arguments after the program name. Options may come before,
// between or after keywords; "--" ends the options, and "-" is a keyword. An
// option is named by its long or short form; its value is the next word, or
// follows "=" in the same word ("--format=csv"; "--engine=" gives an empty
// value). Throws UsageFailure for an unknown option, a value given to an
// option that takes none, a missing or bad value, an option given twice, none
// of KEYWORD, --keywords and --page, KEYWORD with --keywords, a keyword or a
// search-only option given with --page, --csv-raw without --format csv,
// --save-page with --keywords or more
// than one page, --start-at or --keywords-encoding without --keywords, --since
// without --list, or --list with --page or with an option of a search other
// than --keywords, --keywords-encoding and --store. An option answered in
// place of a run (--help) ends the reading where it stands, so nothing after it is refused.
CliOptions ParseCliOptions(std::span<const std::string_view> args);

}  // namespace jichuan
