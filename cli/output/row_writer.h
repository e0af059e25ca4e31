// Writing result rows for scripts: TSV, CSV (RFC 4180), JSON or JSON Lines, in
// UTF-8 or as the GBK bytes the system holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "search/byte_text.h"
#include "search/search_run.h"
#include "store/result_store.h"

namespace jichuan {

enum class OutputFormat { kTsv, kCsv, kJson, kJsonLines };
enum class OutputEncoding { kUtf8, kGbk };

// The encoding of the bytes written in `format` when `asked` for: JSON and
// JSON Lines are UTF-8 whatever was asked.
OutputEncoding WrittenEncoding(OutputFormat format, OutputEncoding asked);

// A result row with where it was found and where it leads.
struct DetailedRow {
  ByteText title;
  ByteText url;
  ByteText keyword;            // as searched, GBK
  int32_t page = 1;            // 1-based
  int32_t rank = 1;            // 1-based on its page
  ByteText target;             // where the URL leads; empty where it could not be had
  bool advertisement = false;  // the engine's advertisement redirect
  // When the store first and last saw the row's result (UTC,
  // "2026-12-16T08:30:05Z", UTF-8) and how often; for its listing.
  std::string first_seen = {};
  std::string last_seen = {};
  int64_t times_seen = 0;
  // The texts above as UTF-8 (Utf8TextsOf), when a run made them already for
  // the store: the writer and the identity take them rather than converting
  // the texts again. Whoever changes a text afterwards drops them.
  std::optional<RowUtf8Texts> utf8 = {};
};

// The row's keyword, title, url and target as UTF-8 (GbkToUtf8 of each).
RowUtf8Texts Utf8TextsOf(const DetailedRow& row);

// The columns written after title and url, in this order, each when asked:
// keyword; page and rank; target; ad; the seen group (first_seen, last_seen,
// times_seen).
struct RowColumns {
  bool keyword = false;
  bool page_and_rank = false;
  bool target = false;
  bool ad = false;
  bool seen = false;
};

// How CSV fields that a spreadsheet would read as a formula are written.
enum class CsvFields {
  // A field starting with '=', '+', '-', '@', tab or CR gets an apostrophe
  // before it, which a spreadsheet shows as text and does not run.
  kSpreadsheetSafe,
  // Every field as it is.
  kRaw,
};

// How a row's texts are written.
enum class RowTexts {
  // The page's bytes, markup and all: for a file or a pipe.
  kAsOnThePage,
  // The same for a terminal: in TSV and CSV each control character
  // (ControlCharacterLength) that TSV does not escape already is shown as
  // "\x" and two hex digits (ShowControlCharacters), so that none acts on the
  // terminal; "a\x1B[2J" is written "a\x1B[2J" with a real backslash.
  kShownOnATerminal,
  // As text: title and url with character references decoded, a title's
  // blanks and line breaks joined (CleanTitle, CleanUrl), in the output's
  // encoding; every text field without its control characters.
  kCleaned,
};

// What an earlier run left of an output that a writer continues.
enum class PriorOutput {
  kNothing,  // nothing: the writer starts a whole output
  kOpening,  // the opening (CSV's header, JSON's "[") and no row
  kRows,     // the opening and at least one row
};

// Writes rows as they come, so that a run can show each page's rows as soon
// as the page is scanned. Each call gives the text to write next:
// Opening() once, Rows() for each batch in page order, Closing() once. The
// text so far plus Closing() is always a whole output, so a run that stops
// early still ends with valid output once Closing() is written.
//
// Formats, with the `columns` asked for after title and url:
// - TSV: "title<TAB>url<LF>" per row, no header; backslash, tab, LF, CR and
//   the zero byte in a field become \\ \t \n \r \0. In GBK a backslash that is
//   the trail byte of a double-byte character belongs to it and stays as is.
// - CSV: the header "title,url" (with every column: "title,url,keyword,page,
//   rank,target,ad,first_seen,last_seen,times_seen"), then one record per
//   row, every line ending in CR LF. With
//   CsvFields::kSpreadsheetSafe a field starting with '=', '+', '-', '@', tab
//   or CR first gets a leading "'" ("=1+1" -> "'=1+1"; "a=b" stays); then a
//   field holding a comma, a double quote, CR or LF is quoted, with its
//   double quotes doubled ("-a,b" -> "\"'-a,b\"").
// - JSON: an array of objects, one a line:
//     [
//       {"title": "a", "url": "http://a/"},
//       {"title": "b", "url": "http://b/", "page": 2, "rank": 1}
//     ]
//   and "[]" alone for no rows; each text ends in LF.
// - JSON Lines: the same objects without the array, each on a line of its own
//   ending in LF and without the indent; nothing for no rows.
// In both JSON forms the columns are members in column order, page, rank and
// times_seen as bare numbers, ad as a bare true or false; '"', '\' and every
// control character (below 0x20, DEL and C1 as \u007f, \u0080-\u009f) are
// escaped, so JSON needs no other form for a terminal; and the text is always UTF-8
// whatever the encoding. TSV and CSV write ad as the word "true" or "false".
// first_seen and last_seen are UTF-8 already: in GBK they are converted to it
// (the times are ASCII, the same bytes in both).
// In UTF-8 each field is converted from GBK first, each byte that does not
// start a valid GBK character becoming U+FFFD; in GBK the bytes are written as
// held.
//
// With RowTexts::kCleaned the title and url are cleaned before any of the
// above: in UTF-8 after the conversion, so that a reference to a character GBK
// lacks gives that character, and in GBK from the bytes as held, where such a
// reference stays as written.
//
// A writer given a `prior` other than kNothing continues an output whose
// closing was taken off (ContinueOutput, cli/output/output_continuation.h): its Opening() is empty,
// and its first JSON row follows a comma when rows came before.
class RowStreamWriter {
 public:
  RowStreamWriter(const RowColumns& columns, OutputFormat format, OutputEncoding encoding,
                  PriorOutput prior = PriorOutput::kNothing,
                  CsvFields csv_fields = CsvFields::kSpreadsheetSafe,
                  RowTexts texts = RowTexts::kAsOnThePage);

  // CSV's header line, JSON's "["; empty for TSV and JSON Lines, and for a
  // writer that continues an output.
  std::string Opening() const;

  // The text of `rows` following what was written before, JSON's separating
  // comma included. Empty for no rows, in every format.
  std::string Rows(std::span<const DetailedRow> rows);

  // JSON's closing "]" (after a line end when a row was written); empty for
  // the others.
  std::string Closing() const;

 private:
  RowColumns columns_;
  OutputFormat format_;
  OutputEncoding encoding_;
  CsvFields csv_fields_;
  RowTexts texts_;
  bool opened_before_;
  bool wrote_a_row_;
};

// The whole output for `rows` at once: Opening, Rows and Closing of a writer
// asked for no columns, so each row gives its title and url alone.
std::string FormatRows(std::span<const ResultRow> rows, OutputFormat format,
                       OutputEncoding encoding, CsvFields csv_fields = CsvFields::kSpreadsheetSafe);

// The same for detailed rows, with the `columns` asked for.
std::string FormatRows(std::span<const DetailedRow> rows, const RowColumns& columns,
                       OutputFormat format, OutputEncoding encoding,
                       CsvFields csv_fields = CsvFields::kSpreadsheetSafe,
                       RowTexts texts = RowTexts::kAsOnThePage);

}  // namespace jichuan
