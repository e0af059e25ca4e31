/*
 * Turns the program's argument words into a CliOptions, or throws UsageFailure with a message for
 * the user, and builds the help text. Both follow the table kOptions, whose entries pair an
 * option's names, scope and help with a function that checks the value and stores it.
 * ArgumentReader walks the words once from left to right, finds each option in the table and calls
 * its function. Rules that tie several options together are checked only after the last word, so
 * the order of options on the command line does not matter to them. An option's position in
 * kOptions is also its bit in the reader's record of options already given.
 */
#include "cli/cli_options.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "fetch/web/proxy_settings.h"
#include "search/address_parts.h"
#include "search/ascii.h"
#include "search/code_page.h"

namespace jichuan {

namespace {

// Written by hand, like the synopsis that opens kHelpHead: a new way of calling the program has to
// be added to both.
constexpr std::string_view kUsageLine =
    "usage: jichuan-search [options] KEYWORD... | jichuan-search [options] --keywords FILE|- | "
    "jichuan-search [options] --page FILE|- | jichuan-search [options] --list [KEYWORD...] "
    "(--help lists the options)";

// Ends in a line end because MakeHelpText appends the first option's entry directly after it.
constexpr std::string_view kHelpHead =
    "usage: jichuan-search [options] KEYWORD...\n"
    "       jichuan-search [options] --keywords FILE|-\n"
    "       jichuan-search [options] --page FILE|-\n"
    "       jichuan-search [options] --list [KEYWORD... | --keywords FILE|-]\n"
    "Searches Baidu for KEYWORD (sent as GBK) and writes one row per result: title and URL.\n"
    "Several words are one KEYWORD, joined by single spaces, as in the window's search box:\n"
    "jichuan-search red star searches \"red star\"; --keywords searches one keyword a line.\n";

// Follows the option entries in the help. Nothing here is derived from kOptions, so a change in
// output, store or exit status has to be carried into this text by hand. Backslashes are doubled
// for C++: four in the source show as two.
constexpr std::string_view kHelpTail =
    "TSV writes backslash, tab, LF, CR and the zero byte as \\\\ \\t \\n \\r \\0; with --encoding "
    "gbk a\n"
    "backslash that is the second byte of a double-byte character belongs to that character and\n"
    "is written as it is. CSV follows RFC 4180 with the header title,url; a field starting with\n"
    "= + - @, tab or CR gets a leading ' so that a spreadsheet shows it as text rather than\n"
    "running it as a formula (--csv-raw leaves it as it is). JSON (one array) and JSON Lines\n"
    "(one object a line) are always UTF-8.\n"
    "Control characters of a page (C0 but tab, DEL, C1), which would set a terminal's title or\n"
    "clear its screen, are shown as \\x1B and the like in TSV and CSV on a terminal and in every\n"
    "message; JSON escapes them; --clean drops them; files and pipes get the page's bytes.\n"
    "After title and url come keyword (with --keywords), page and rank (with --pages), target\n"
    "(with --resolve) and ad (with --clean; true or false), as columns in TSV and CSV and as\n"
    "members of each JSON object.\n"
    "Each page's rows are written as soon as the page is scanned (and its links looked up).\n"
    "When the engine answers with its verification page, the run stops: wait before trying again.\n"
    "A KEYWORD GBK cannot hold, or a --cacert, --save-page, --failed, --feed or --output file\n"
    "that cannot be used, is refused before the first request, as wrong usage is; so is an\n"
    "--output file that --start-at would continue when it is no JSON array of rows,\n"
    "and a --store file in no folder.\n"
    "Ctrl-C or SIGTERM stops the run: no new request, the output is closed, and a line on\n"
    "standard error gives the command that goes on from there; a second Ctrl-C ends at once,\n"
    "with that line too. A page is written whole, its links looked up, or not at all.\n"
    "--start-at goes on from the --output file's last whole row: a row cut off is cut back (and\n"
    "said), a JSON array without its closing is finished.\n"
    "--new, --feed and --list use the store named by --store or else the user's own:\n"
    "$XDG_DATA_HOME/jichuan/store.sqlite (~/.local/share/jichuan/store.sqlite), on Windows\n"
    "%LOCALAPPDATA%\\jichuan\\store.sqlite. A result is its keyword and where it leads: its\n"
    "target with --resolve, its URL when that is not the engine's /link?url= redirect, else\n"
    "that redirect, which the engine may change between searches; an advertisement is its\n"
    "keyword and title. A store that cannot be written does not stop the run: every row is\n"
    "still written and the run ends with status 1; one that can only be read still lists, and\n"
    "--new still writes only the rows it does not hold. A file that is not a store of\n"
    "jichuan-search, or one of a newer version, is refused and left as it was.\n"
    "Exit status: 0 done, 1 a search failed or the rows or the store could not be written, "
    "2 wrong usage or refused input, 3 the engine asked for verification, 130 interrupted "
    "(Ctrl-C), 143 "
    "stopped (SIGTERM).\n";

// The one place in these readers and checks that throws UsageFailure. Because it does not return,
// callers may use a pointer or a looked-up word right after their check, without an else branch.
[[noreturn]] void Refuse(std::string_view what) { throw UsageFailure(std::string(what)); }

// "a", "a or b", "a, b or c", with `last_joint` in place of "or".
std::string WordList(std::span<const std::string_view> words, std::string_view last_joint) {
  std::string list;
  for (size_t i = 0; i < words.size(); ++i) {
    // The joint goes before the last word and a comma before the other later ones: tsv, csv, json,
    // jsonl with "or" gives "tsv, csv, json or jsonl". A single word gets neither.
    if (i > 0) list += i + 1 == words.size() ? " " + std::string(last_joint) + " " : ", ";
    list += words[i];
  }
  return list;
}

// The words an option's value may be, and what each means. The first
// `listed` words are those the help and the refusals list; any after them
// are second spellings.
template <class Value, size_t kCount>
struct ChoiceList {
  // Paired with `values` by index: words[i] means values[i], so both arrays must keep the same
  // order.
  std::array<std::string_view, kCount> words;
  std::array<Value, kCount> values;
  // Stays at kCount when the initializer leaves it out, as kFormats does; then every word is
  // listed.
  size_t listed = kCount;

  // The span points into this object, so the object must outlive it. The table's `choices` rely on
  // that, viewing lists that live as long as the program.
  constexpr std::span<const std::string_view> Listed() const {
    return std::span(words).first(listed);
  }
};

constexpr ChoiceList<OutputFormat, 4> kFormats = {
    {"tsv", "csv", "json", "jsonl"},
    {OutputFormat::kTsv, OutputFormat::kCsv, OutputFormat::kJson, OutputFormat::kJsonLines}};
// The closing 2 lists "utf-8" and "gbk" only; "utf8" is accepted as a second spelling of the first
// but shown in neither the help nor a refusal.
constexpr ChoiceList<OutputEncoding, 3> kEncodings = {
    {"utf-8", "gbk", "utf8"},
    {OutputEncoding::kUtf8, OutputEncoding::kGbk, OutputEncoding::kUtf8},
    2};
constexpr ChoiceList<KeywordFileEncoding, 3> kKeywordEncodings = {
    {"utf-8", "gbk", "utf8"},
    {KeywordFileEncoding::kUtf8, KeywordFileEncoding::kGbk, KeywordFileEncoding::kUtf8},
    2};

// The readers of option values: each checks the value given to `option` and
// gives what CliOptions keeps of it, or refuses it naming the option.

template <const auto& kChoices>
auto OneOf(const CliOptionDeclaration& option, std::string_view value) {
  // Searches all words, second spellings included, and compares them exactly: "TSV" is refused
  // where "tsv" is taken.
  const auto word = std::ranges::find(kChoices.words, value);
  if (word == kChoices.words.end()) {
    Refuse(std::string(option.name) + " takes " + WordList(kChoices.Listed(), "or") + ", not " +
           Quoted(value));
  }
  // The word's distance from the start of `words` is the index of its value: "json" is at 2, which
  // gives OutputFormat::kJson.
  return kChoices.values[word - kChoices.words.begin()];
}

// The bounds are template arguments so that each instance has the plain two-parameter form Keep
// calls; WholeNumber<1, 50> is the reader for --pages.
template <int32_t kLeast, int32_t kMost>
int32_t WholeNumber(const CliOptionDeclaration& option, std::string_view value) {
  int32_t number = 0;
  const char* end = value.data() + value.size();
  auto [stop, error] = std::from_chars(value.data(), end, number);
  // from_chars stops at the first character it cannot use, so `stop != end` refuses "12x" although
  // 12 was read. A leading "+" or blank and a number too large for int32_t come back as errors.
  // The range is tested last, on a number known to be whole.
  if (value.empty() || error != std::errc() || stop != end || number < kLeast || number > kMost) {
    Refuse(std::string(option.name) + " takes a whole number from " + std::to_string(kLeast) +
           " to " + std::to_string(kMost) + ", not " + Quoted(value));
  }
  return number;
}

// A number in fixed notation as std::from_chars reads one: an optional "-",
// then digits with at most one decimal point among them. None for any other
// text, and for a number beyond a double (read as infinite, or as zero from a
// digit other than zero). The C library's strtod gives the same nearest
// double, in the "C" locale the program keeps; from_chars's floating-point
// reading would bring the C maths library into every run's start-up.
std::optional<double> FixedNotationNumber(std::string_view text) {
  // Only one leading "-" is taken off; a second one stays in `digits` and fails the character
  // check below.
  const std::string_view digits = text.substr(text.starts_with('-') ? 1 : 0);
  const bool digits_and_point =
      std::ranges::all_of(digits, [](char c) { return c == '.' || IsAsciiDigit(c); });
  // At least one digit is required, so "", "-" and "." give none, while ".5" and "5." pass. This
  // check also keeps out what strtod would accept by itself: leading blanks, exponents,
  // hexadecimal, "inf" and "nan".
  if (!digits_and_point || std::ranges::count(digits, '.') > 1 ||
      !std::ranges::any_of(digits, IsAsciiDigit)) {
    return std::nullopt;
  }
  // The copy into a std::string supplies the terminating zero byte strtod needs; a string_view
  // does not promise one.
  const double number = std::strtod(std::string(text).c_str(), nullptr);
  const bool beyond = number == std::numeric_limits<double>::infinity() ||
                      number == -std::numeric_limits<double>::infinity();
  // A zero result is genuine only when all digits are zero: "0.00" is kept, but a 1 after four
  // hundred decimal zeros is read as 0 and refused here.
  const bool underflow =
      number == 0 && std::ranges::any_of(digits, [](char c) { return c >= '1' && c <= '9'; });
  if (beyond || underflow) return std::nullopt;
  return number;
}

// The least whole number of milliseconds not below `seconds` (at least 0 and
// within an int64_t), as std::ceil would give it, without the maths library.
int64_t MillisecondsRoundedUp(double seconds) {
  // The cast drops the fraction, which rounds down only for numbers not below zero, hence the
  // precondition. 0.0001 s is 0.1 ms: whole is 0, less than 0.1, so the result is 1. 1.5 s is
  // exactly 1500 ms and stays 1500.
  const double milliseconds = seconds * 1000;
  const auto whole = static_cast<int64_t>(milliseconds);
  return static_cast<double>(whole) < milliseconds ? whole + 1 : whole;
}

// A number of seconds in fixed notation (no "+", no exponent, no unit) from
// `least` (above it when `least_excluded`) up to `most`, rounded up to whole
// milliseconds, so that a short wait never becomes none.
std::chrono::milliseconds ReadSeconds(const CliOptionDeclaration& option, std::string_view value,
                                      int32_t least, bool least_excluded, int32_t most) {
  // Empty for text that is not in fixed notation; `within` tests that first, so the value is read
  // only when there is one.
  const std::optional<double> seconds = FixedNotationNumber(value);
  // Written so that NaN falls outside.
  const bool within =
      seconds && (least_excluded ? *seconds > least : *seconds >= least) && *seconds <= most;
  if (!within) {
    // The wording follows the kind of lower bound: "above 0 and up to 86400" when it is excluded,
    // "from 0 up to 3600" when it is included.
    Refuse(std::string(option.name) + " takes a number of seconds " +
           (least_excluded ? "above " + std::to_string(least) + " and"
                           : "from " + std::to_string(least)) +
           " up to " + std::to_string(most) + ", not " + Quoted(value));
  }
  // Rounding comes after the range check, which keeps the product small: the largest bound in the
  // table, 86,400 s, is 86,400,000 ms.
  return std::chrono::milliseconds(MillisecondsRoundedUp(*seconds));
}

// Accepts the lower bound itself, which lets --delay 0 mean no pause.
template <int32_t kLeast, int32_t kMost>
std::chrono::milliseconds SecondsFrom(const CliOptionDeclaration& option, std::string_view value) {
  return ReadSeconds(option, value, kLeast, false, kMost);
}

// Refuses the lower bound itself, so --timeout 0 and --max-time 0 are wrong usage. The smallest
// value accepted still becomes 1 ms through the rounding up.
template <int32_t kLeast, int32_t kMost>
std::chrono::milliseconds SecondsAbove(const CliOptionDeclaration& option, std::string_view value) {
  return ReadSeconds(option, value, kLeast, true, kMost);
}

// The value goes into the request head as it stands, so it must stay one line.
std::string SingleLineText(const CliOptionDeclaration& option, std::string_view value) {
  // The cast matters where char is signed: the bytes of non-ASCII UTF-8 would be negative there
  // and count as below 0x20. Tab is refused along with CR and LF.
  if (value.empty() || std::ranges::any_of(value, [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
      })) {
    Refuse(std::string(option.name) + " takes a non-empty text without control characters");
  }
  return std::string(value);
}

// Takes the name rather than the declaration, so that EnginePrefix, which has no declaration at
// hand, can share the check.
std::string NonEmpty(std::string_view name, std::string_view value) {
  if (value.empty()) Refuse(std::string(name) + " takes a non-empty value");
  return std::string(value);
}

// NonEmpty in the form Keep calls. File options use it without opening anything: a path is checked
// here only for being non-empty.
std::string NonEmptyText(const CliOptionDeclaration& option, std::string_view value) {
  return NonEmpty(option.name, value);
}

// The port is read as the fetch reads it, from the address the fetch is given,
// so that a prefix accepted here is never refused or misread there.
std::string EnginePrefix(std::string_view value) {
  // Kept as UTF-8 for the result; only the copy that is split into address parts is converted to
  // GBK.
  std::string prefix = NonEmpty("--engine", value);
  const AddressParts parts = ReadFetchAddress(ByteText(Utf8ToGbk(prefix)));
  if (!parts.port) return prefix;
  // Reached only when the address names a port. Without one the prefix has already been returned,
  // and nothing more is asked of it here.
  if (!ReadPortNumber(parts.port->View())) {
    Refuse("--engine \"" + prefix + "\": the port must be a number from 1 to 65535, not \"" +
           GbkToUtf8(parts.port->View()) + "\"");
  }
  if (parts.rest.IsEmpty()) {
    Refuse("--engine \"" + prefix + "\": a \"/\" must follow the port, or the KEYWORD joins it");
  }
  return prefix;
}

// Drops the declaration to give EnginePrefix the form Keep calls; the refusals there spell out
// "--engine" themselves.
std::string EngineAddress(const CliOptionDeclaration&, std::string_view value) {
  return EnginePrefix(value);
}

// Empty turns the proxy variables off; anything else must be a proxy address.
std::string ProxyAddressText(const CliOptionDeclaration& option, std::string_view value) {
  // The parsed address is discarded: the call serves only to find out whether the text can be
  // read, and the text is kept as given. A ProxyAddressFailure becomes a refusal naming the
  // option, so callers have one kind of failure to handle for a bad value.
  try {
    if (!value.empty()) ReadProxyAddress(value);
  } catch (const ProxyAddressFailure& failure) {
    Refuse(std::string(option.name) + " " + failure.Message().Bytes());
  }
  return std::string(value);
}

// The Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
bool IsLeapYear(int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// `month` must be from 1 to 12, because it indexes the array as month - 1. CalendarDate tests that
// before calling.
int32_t DaysInMonth(int32_t year, int32_t month) {
  constexpr std::array<int32_t, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Digits only, so that "+1" or " 1" is no part of a date.
std::optional<int32_t> Digits(std::string_view text) {
  // There is no overflow check, since the callers pass four characters at most. An empty text
  // gives 0, not none, so the length has to be checked by the caller.
  int32_t number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  return number;
}

// A day of the calendar written YYYY-MM-DD, as given.
std::string CalendarDate(const CliOptionDeclaration& option, std::string_view value) {
  // substr(0, 4) is valid for a text of any length, but substr(5, 2) and substr(8, 2) throw when
  // the text ends before their start. That is why month and day are read only once the length is
  // known to be 10.
  const auto year = Digits(value.substr(0, 4));
  const auto month = value.size() == 10 ? Digits(value.substr(5, 2)) : std::nullopt;
  const auto day = value.size() == 10 ? Digits(value.substr(8, 2)) : std::nullopt;
  // The order of the tests carries the check: the length guards the indexing, the three numbers
  // must exist before they are dereferenced, and the month's range is settled before DaysInMonth
  // uses it. 2024-02-29 passes; 2023-02-29 fails because that month has 28 days.
  const bool valid = value.size() == 10 && value[4] == '-' && value[7] == '-' && year && month &&
                     day && *month >= 1 && *month <= 12 && *day >= 1 &&
                     *day <= DaysInMonth(*year, *month);
  if (!valid) {
    Refuse(std::string(option.name) + " takes a date written YYYY-MM-DD, not " + Quoted(value));
  }
  return std::string(value);
}

// Keeps what `kRead` reads of the value in the field `kField`.
template <auto kField, auto kRead>
void Keep(const CliOptionDeclaration& option, std::string_view value, CliOptions& options) {
  // Assigning to an optional field also marks it as given, which the combination checks rely on. A
  // field with a plain default, such as keywords_encoding, cannot show that. When kRead throws,
  // the field is left as it was.
  options.*kField = kRead(option, value);
}

// Sets the flag `kField`, for an option that takes no value.
template <auto kField>
void Set(const CliOptionDeclaration&, std::string_view, CliOptions& options) {
  options.*kField = true;
}

// Sets a choice rather than a bool, so Set does not fit. The format is not tested here because
// --format may come later; CheckCombination does that.
void KeepCsvFieldsRaw(const CliOptionDeclaration&, std::string_view, CliOptions& options) {
  options.csv_fields = CsvFields::kRaw;
}

// One option, two effects: the texts are cleaned and script-string headings are left out.
void KeepRowsCleaned(const CliOptionDeclaration&, std::string_view, CliOptions& options) {
  options.row_texts = RowTexts::kCleaned;
  // Changes a single member of rows_left_out, so --clean and --no-ads add up in either order.
  options.rows_left_out.script_string_headings = true;
}

void KeepAdsLeftOut(const CliOptionDeclaration&, std::string_view, CliOptions& options) {
  options.rows_left_out.advertisements = true;
}

using Scope = OptionScope;

// An entry without .scope may be given in any run, and one without .value_name takes no value.
// Every entry needs .apply, which ReadOption calls without a test. Entries can be moved freely,
// since indexes are computed from this array, but the order shows in the help and in refusals that
// list options. A new kSearchOnly entry is refused with --page and with --list unless CheckListing
// names it as an exception.
constexpr auto kOptions = std::to_array<CliOptionDeclaration>({
    {.name = "--page",
     .value_name = "FILE",
     .help = "scan a saved page body (UTF-8) instead of searching; - is standard input",
     .apply = Keep<&CliOptions::page_path, NonEmptyText>},
    {.name = "--format",
     .short_name = "-f",
     .value_name = "FORMAT",
     .choices = kFormats.Listed(),
     .help = "tsv (default), csv, json or jsonl (one JSON object a line)",
     .apply = Keep<&CliOptions::format, OneOf<kFormats>>},
    {.name = "--output",
     .short_name = "-o",
     .value_name = "FILE",
     .help = "write the rows to FILE, made or replaced, instead of standard output;\n"
             "with --start-at FILE is continued from its last whole row: no second\n"
             "CSV header, and a JSON array is carried on, closed or not, so the\n"
             "resumed run's rows join the earlier ones",
     .apply = Keep<&CliOptions::output_path, NonEmptyText>},
    {.name = "--encoding",
     .value_name = "ENC",
     .choices = kEncodings.Listed(),
     .help = "utf-8 (default) or gbk, the bytes as held (tsv and csv only)",
     .apply = Keep<&CliOptions::encoding, OneOf<kEncodings>>},
    {.name = "--csv-raw",
     .help = "write CSV fields as they are, without the apostrophe put before a\n"
             "field that starts with = + - @, tab or CR (needs --format csv)",
     .apply = KeepCsvFieldsRaw},
    {.name = "--clean",
     .help = "write titles and URLs as text: character references such as &amp; and\n"
             "&#39; decoded (a character GBK lacks stays a reference with --encoding\n"
             "gbk), a title's blanks and line breaks made single spaces, and control\n"
             "characters dropped; add the ad column; leave out rows whose URL ends\n"
             "in a backslash (script text)",
     .apply = KeepRowsCleaned},
    {.name = "--no-ads",
     .help = "leave out the engine's advertisements (links to /baidu.php?url= on the\n"
             "engine's host), with or without --clean; the other rows keep their rank",
     .apply = KeepAdsLeftOut},
    {.name = "--engine",
     .value_name = "PREFIX",
     .scope = Scope::kSearchOnly,
     .help = "search address before the keyword, such as http://127.0.0.1:8080/s?ie=gbk&wd=\n"
             "(a port is a number from 1 to 65535, followed by \"/\" or \"?\")",
     .apply = Keep<&CliOptions::engine_prefix, EngineAddress>},
    {.name = "--timeout",
     .value_name = "SECONDS",
     .scope = Scope::kSearchOnly,
     .help = "bound on connecting and on a read that receives nothing",
     .apply = Keep<&CliOptions::timeout, SecondsAbove<0, 86'400>>},
    {.name = "--max-time",
     .value_name = "SECONDS",
     .scope = Scope::kSearchOnly,
     .help = "bound on one whole request, connecting to last byte, link lookups\n"
             "included (default 120)",
     .apply = Keep<&CliOptions::max_time, SecondsAbove<0, 86'400>>},
    {.name = "--save-page",
     .value_name = "FILE",
     .scope = Scope::kSearchOnly,
     .help = "keep the fetched page body, byte for byte, when the fetch succeeds\n"
             "(one keyword and one page only)",
     .apply = Keep<&CliOptions::save_page_path, NonEmptyText>},
    {.name = "--keywords",
     .short_name = "-k",
     .value_name = "FILE",
     .scope = Scope::kSearchOnly,
     .help = "search each keyword of FILE (UTF-8 unless --keywords-encoding gbk, one a\n"
             "line; blank lines and lines starting with # skipped; - is standard input)\n"
             "instead of KEYWORD; a failed keyword is reported and the run goes on;\n"
             "a file not in its encoding or a keyword GBK cannot hold is refused\n"
             "before the first request",
     .apply = Keep<&CliOptions::keywords_path, NonEmptyText>},
    {.name = "--keywords-encoding",
     .value_name = "ENC",
     .scope = Scope::kSearchOnly,
     .choices = kKeywordEncodings.Listed(),
     .help = "how the --keywords file is written: utf-8 (default) or gbk",
     .apply = Keep<&CliOptions::keywords_encoding, OneOf<kKeywordEncodings>>},
    {.name = "--start-at",
     .value_name = "KEYWORD",
     .scope = Scope::kSearchOnly,
     .help = "with --keywords, skip the keywords before the first one equal to\n"
             "KEYWORD and search from there",
     .apply = Keep<&CliOptions::start_at_utf8, NonEmptyText>},
    {.name = "--failed",
     .value_name = "FILE",
     .scope = Scope::kSearchOnly,
     .help = "write each keyword that failed or was not reached, one a line (UTF-8),\n"
             "for a later --keywords FILE",
     .apply = Keep<&CliOptions::failed_path, NonEmptyText>},
    {.name = "--pages",
     .value_name = "N",
     .scope = Scope::kSearchOnly,
     .help = "result pages 1 to N (1 to 50), page k asked with &pn=10*(k-1);\n"
             "a page without results ends that keyword's pages",
     .apply = Keep<&CliOptions::pages, WholeNumber<1, 50>>},
    {.name = "--delay",
     .value_name = "SECONDS",
     .scope = Scope::kSearchOnly,
     .help = "pause between the starts of two requests to the engine, pages and\n"
             "link lookups alike, give or take a quarter (default 2; 0 for none)",
     .apply = Keep<&CliOptions::delay, SecondsFrom<0, 3'600>>},
    {.name = "--resolve",
     .scope = Scope::kSearchOnly,
     .help = "look up where each of the engine's /link?url= links leads, paced as\n"
             "the pages are (4 at a time with --delay 0), a link that leads to\n"
             "another followed on, 5 links at most; other rows have the address\n"
             "their URL names (&amp; decoded) as the target",
     .apply = Set<&CliOptions::resolve>},
    {.name = "--user-agent",
     .value_name = "TEXT",
     .scope = Scope::kSearchOnly,
     .help = "the User-Agent line's value",
     .apply = Keep<&CliOptions::user_agent, SingleLineText>},
    {.name = "--cacert",
     .value_name = "FILE",
     .scope = Scope::kSearchOnly,
     .help = "trust the certificate authorities of FILE (PEM) besides the system's,\n"
             "for an https --engine",
     .apply = Keep<&CliOptions::cacert_path, NonEmptyText>},
    {.name = "--proxy",
     .value_name = "URL",
     .scope = Scope::kSearchOnly,
     .help = "ask through the HTTP proxy http://[user:password@]host[:port] (port 1080\n"
             "when none), https addresses through a CONNECT tunnel; '' for no proxy.\n"
             "Without it, as curl does: http_proxy for http addresses, https_proxy\n"
             "(or HTTPS_PROXY) for https, and no_proxy (or NO_PROXY), hosts, domains,\n"
             "host:port or *, for those asked straight",
     .apply = Keep<&CliOptions::proxy, ProxyAddressText>},
    {.name = "--store",
     .value_name = "FILE",
     .scope = Scope::kSearchOnly,
     .help = "record every row in the store FILE (SQLite, made on first use), each\n"
             "page as it is scanned; --new, --feed and --list use it instead of the\n"
             "user's own store. On Linux FILE may be a PostgreSQL URI,\n"
             "postgresql://user@host/dbname?sslmode=verify-full: the store is then\n"
             "kept in that database (its password best in ~/.pgpass or PGPASSWORD)",
     .apply = Keep<&CliOptions::store_path, NonEmptyText>},
    {.name = "--new",
     .scope = Scope::kSearchOnly,
     .help = "write only the rows whose result no earlier run wrote (the first run\n"
             "writes them all); every row is still recorded. Give --resolve with it:\n"
             "without it a result the engine gives as its /link?url= redirect is known\n"
             "by that link, which the engine changes from one search to the next, so\n"
             "the same result comes again as new",
     .apply = Set<&CliOptions::only_new>},
    {.name = "--feed",
     .value_name = "FILE",
     .scope = Scope::kSearchOnly,
     .help = "after the run, even an interrupted one, write to FILE an Atom feed of\n"
             "the 200 results the store first saw last, latest first, replaced whole",
     .apply = Keep<&CliOptions::feed_path, NonEmptyText>},
    {.name = "--list",
     .help = "search nothing: write the stored results of KEYWORD (its words one\n"
             "keyword, as a search sends it), of each keyword of the --keywords\n"
             "FILE, or all, with keyword, page, rank, target, ad, first_seen,\n"
             "last_seen and times_seen, by keyword and then first seen",
     .apply = Set<&CliOptions::list>},
    {.name = "--since",
     .value_name = "DATE",
     .help = "with --list, only the results first seen on DATE (YYYY-MM-DD, UTC) or\n"
             "later",
     .apply = Keep<&CliOptions::since, CalendarDate>},
    {.name = "--help",
     .short_name = "-h",
     .scope = Scope::kInsteadOfARun,
     .help = "show this text",
     .apply = Set<&CliOptions::help>},
    {.name = "--version",
     .short_name = "-V",
     .scope = Scope::kInsteadOfARun,
     .help = "show the program's name and version",
     .apply = Set<&CliOptions::version>},
});

// Gives a pointer into kOptions, not to a copy, so that callers can subtract kOptions.data() to
// get the option's index. Null when no option has that name.
const CliOptionDeclaration* FindOption(std::string_view name) {
  const auto option = std::ranges::find_if(kOptions, [name](const CliOptionDeclaration& option) {
    // Names must match whole: "--form" and "-fcsv" find nothing. The test for an empty short form
    // keeps an empty name from matching the options that have none.
    return option.name == name || (!option.short_name.empty() && option.short_name == name);
  });
  return option == kOptions.end() ? nullptr : &*option;
}

// The forms and value of an option as the help shows them: "-h, --help",
// "--format FORMAT".
std::string HelpForms(const CliOptionDeclaration& option) {
  std::string forms;
  if (!option.short_name.empty()) forms = std::string(option.short_name) + ", ";
  forms += option.name;
  if (option.TakesValue()) forms += " " + std::string(option.value_name);
  return forms;
}

std::string MakeHelpText() {
  // A first pass measures the longest forms, because the column where explanations start must be
  // known before the first entry is written.
  size_t widest = 0;
  for (const CliOptionDeclaration& option : kOptions) {
    widest = std::max(widest, HelpForms(option).size());
  }
  // Two blanks before the forms, at least one after the widest.
  const std::string indent(widest + 3, ' ');
  std::string text(kHelpHead);
  for (const CliOptionDeclaration& option : kOptions) {
    const std::string forms = HelpForms(option);
    // Two blanks, the forms and the padding add up to widest + 3 characters, the length of
    // `indent`. With a widest of 20, forms of 8 characters get 13 blanks: 2 + 8 + 13 = 23.
    text += "  " + forms + std::string(widest + 1 - forms.size(), ' ');
    // A line end inside an explanation is followed by the indent, so continued lines start in the
    // same column as the first.
    for (char c : option.help) text += c == '\n' ? "\n" + indent : std::string(1, c);
    text += '\n';
  }
  return text += kHelpTail;
}

// Collects the names from the table, in its order, so an option that becomes kSearchOnly appears
// in this message without a change here.
std::string SearchOnlyRefusal() {
  std::vector<std::string_view> names;
  for (const CliOptionDeclaration& option : kOptions) {
    if (option.scope == OptionScope::kSearchOnly) names.push_back(option.name);
  }
  return WordList(names, "and") + " need a search, not --page";
}

// Holds the state of one reading and serves for one only: next_, seen_ and options_ are not reset.
// It views the argument words without copying them, so they must outlive it.
class ArgumentReader {
 public:
  explicit ArgumentReader(std::span<const std::string_view> args) : args_(args) {}

  CliOptions Read() {
    while (next_ < args_.size()) {
      std::string_view arg = args_[next_++];
      // Tested before "--", so that a second "--" after the first is a keyword word. "-" alone and
      // an empty argument count as keyword words too.
      if (options_ended_ || arg == "-" || !arg.starts_with("-")) {
        AddKeyword(arg);
      } else if (arg == "--") {
        options_ended_ = true;
      } else if (ReadOption(arg).scope == OptionScope::kInsteadOfARun) {
        // Leaves without CheckCombination, so "--list --page x --help" still shows the help. Words
        // before --help have been read by then, and a bad one among them has already thrown.
        return options_;
      }
    }
    // Has to wait for the last word: "--csv-raw --format csv" is valid although the first option
    // alone is not.
    CheckCombination();
    return options_;
  }

 private:
  void AddKeyword(std::string_view word) {
    // Asks whether a word was given, not whether the text is non-empty: an empty first word
    // followed by "red" gives " red".
    if (keyword_given_) options_.keyword_utf8 += ' ';
    options_.keyword_utf8 += word;
    keyword_given_ = true;
  }

  const CliOptionDeclaration& ReadOption(std::string_view arg) {
    const size_t equals = arg.find('=');
    // Without "=", `equals` is npos and substr gives the whole word.
    const std::string_view name = arg.substr(0, equals);
    const bool value_joined = equals != std::string_view::npos;
    const CliOptionDeclaration* option = FindOption(name);
    if (!option || (option->scope == OptionScope::kInsteadOfARun && value_joined)) {
      Refuse("unknown option " + std::string(name));
    }
    if (!option->TakesValue() && value_joined) {
      Refuse(std::string(option->name) + " takes no value");
    }
    // The same index is used for seen_ and kOptions. It belongs to the option rather than to the
    // spelling, so "-f csv --format tsv" counts as given twice.
    const size_t index = option - kOptions.data();
    if (seen_[index]) Refuse(std::string(option->name) + " is given twice");
    seen_[index] = true;
    std::string_view value;
    if (value_joined) {
      // May be empty, which is left to the option's reader: "--proxy=" is accepted, "--engine=" is
      // refused.
      value = arg.substr(equals + 1);
    } else if (option->TakesValue()) {
      if (next_ == args_.size()) Refuse(std::string(option->name) + " needs a value");
      // Taken whatever it looks like, even when it starts with "-": that is how "--page -" gets
      // its value, and "--output --clean" writes to a file named --clean.
      value = args_[next_++];
    }
    // Runs once the option is known to be new and its value is settled; a flag gets an empty
    // value. A bad value throws from here.
    option->apply(*option, value, options_);
    return *option;
  }

  bool AnySearchOnlyOption() const {
    for (size_t i = 0; i < kOptions.size(); ++i) {
      if (seen_[i] && kOptions[i].scope == OptionScope::kSearchOnly) return true;
    }
    return false;
  }

  // Asks seen_ because the field has a default: "--keywords-encoding utf-8" leaves options_ just
  // as it was without the option. The name must stay in kOptions, since the pointer is used
  // without a null test.
  bool KeywordsEncodingSeen() const {
    return seen_[FindOption("--keywords-encoding") - kOptions.data()];
  }

  // Called when neither --list nor --page is given, so a search needs exactly one source of
  // keywords: the arguments or a --keywords file.
  void CheckSearch() const {
    if (options_.keywords_path && keyword_given_) Refuse("--keywords takes no KEYWORD");
    if (!options_.keywords_path && !keyword_given_) {
      Refuse("a KEYWORD, --keywords or --page is needed");
    }
    // Without --pages the count is taken as 1, so "--save-page FILE" and "--save-page FILE --pages
    // 1" both pass, while --pages 2 is refused.
    if (options_.save_page_path && (options_.keywords_path || options_.pages.value_or(1) > 1)) {
      Refuse("--save-page keeps one page: not with --keywords or more than one of --pages");
    }
    if (!options_.keywords_path && (options_.start_at_utf8 || KeywordsEncodingSeen())) {
      Refuse("--start-at and --keywords-encoding need --keywords");
    }
  }

  // A listing takes its keywords as a search does, and its store; nothing
  // else of a search means anything to it.
  void CheckListing() const {
    // Needs its own test because --page has the scope kAnyRun and so passes the loop below.
    if (options_.page_path) Refuse("--list reads the store: not with --page");
    if (options_.keywords_path && keyword_given_) Refuse("--keywords takes no KEYWORD");
    if (!options_.keywords_path && KeywordsEncodingSeen()) {
      Refuse("--keywords-encoding needs --keywords");
    }
    // Options of any run, such as --format and --output, pass. The refusal names the first
    // offender in table order, not in the order typed: "--list --pages 2 --timeout 5" complains of
    // --timeout.
    for (size_t i = 0; i < kOptions.size(); ++i) {
      const std::string_view name = kOptions[i].name;
      if (seen_[i] && kOptions[i].scope == OptionScope::kSearchOnly && name != "--keywords" &&
          name != "--keywords-encoding" && name != "--store") {
        Refuse(std::string(name) + " needs a search, not --list");
      }
    }
  }

  // Picks the kind of run: --list first, then --page, otherwise a search. The --csv-raw rule
  // stands ahead of that choice because it holds for all three.
  void CheckCombination() const {
    if (options_.csv_fields == CsvFields::kRaw && options_.format != OutputFormat::kCsv) {
      Refuse("--csv-raw needs --format csv");
    }
    if (options_.list) return CheckListing();
    // Reached only without --list. --since has the scope kAnyRun, so neither CheckSearch nor the
    // --page checks would catch it.
    if (options_.since) Refuse("--since needs --list");
    if (!options_.page_path) return CheckSearch();
    if (keyword_given_) Refuse("--page takes no KEYWORD");
    if (AnySearchOnlyOption()) Refuse(SearchOnlyRefusal());
  }

  std::span<const std::string_view> args_;
  // The index of the next unread word. ReadOption advances it too, when an option takes the
  // following word as its value.
  size_t next_ = 0;
  bool options_ended_ = false;
  bool keyword_given_ = false;
  // One bit for each entry of kOptions, at the same index; its size follows the table.
  std::bitset<kOptions.size()> seen_;
  CliOptions options_;
};

}  // namespace

// The table has static storage, so the span stays valid for the whole run.
std::span<const CliOptionDeclaration> CliOptionTable() { return kOptions; }

std::string_view UsageLine() { return kUsageLine; }

std::string_view HelpText() {
  // Built at the first call and kept, so the returned view stays valid and later calls give the
  // same text. A run that does not ask for the help does not build it.
  static const std::string text = MakeHelpText();
  return text;
}

CliOptions ParseCliOptions(std::span<const std::string_view> args) {
  return ArgumentReader(args).Read();
}

}  // namespace jichuan
