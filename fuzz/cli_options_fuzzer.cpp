// jichuan-search's option parsing on fuzzer-chosen argument lists (the input
// cut at zero bytes), then the row writers on rows made of the same words.
// Only UsageFailure may come out of the parsing. An accepted --engine must
// keep its port apart from the keyword; TSV and CSV in UTF-8 must read back
// to the fields they were given (in CSV, unless raw, with an apostrophe
// before a field that starts with a formula's sign), and JSON must be UTF-8
// with one line per row.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_options.h"
#include "cli/output/row_writer.h"
#include "fetch/request_head.h"
#include "search/code_page.h"

namespace {

using jichuan::ByteText;
using jichuan::CsvFields;
using jichuan::OutputEncoding;
using jichuan::OutputFormat;
using jichuan::ResultRow;

void Check(bool holds) {
  if (!holds) abort();
}

// Gives at least one word, since empty input makes one empty word, and a zero byte at the end adds
// an empty word after it. Input past the 24th word is dropped. The words are views, so the input
// must outlive them.
std::vector<std::string_view> SplitAtZeros(std::string_view input) {
  std::vector<std::string_view> words;
  for (size_t start = 0; words.size() < 24;) {
    // With no zero byte left, find gives npos, which min turns into the end of the input.
    const size_t end = std::min(input.find('\0', start), input.size());
    words.push_back(input.substr(start, end - start));
    if (end == input.size()) break;
    start = end + 1;
  }
  return words;
}

void CheckEngine(const jichuan::CliOptions& options) {
  if (!options.engine_prefix) return;
  const std::string prefix = jichuan::Utf8ToGbk(*options.engine_prefix);
  const auto port_with = [&](std::string_view keyword) {
    return jichuan::SplitAddress(ByteText(prefix + std::string(keyword))).port;
  };
  Check(port_with("1") == port_with("x"));
}

// A text passes when the trip to UTF-16 and back returns the same bytes.
bool IsUtf8(std::string_view text) {
  return jichuan::Utf16ToUtf8(jichuan::Utf8ToUtf16(text)) == text;
}

// Takes one field off the front of `line` and undoes its escapes. The tab or line feed that ends
// it stays for Expect to take.
std::string ReadTsvField(std::string_view& line) {
  std::string field;
  while (!line.empty() && line.front() != '\t' && line.front() != '\n') {
    char c = line.front();
    line.remove_prefix(1);
    if (c == '\\') {
      Check(!line.empty());
      // Pairs of an escape letter and its byte: "t" at 2 is followed by the tab at 3. Only even
      // places are letters, so a backslash before a raw tab fails. "0" stands last without a
      // partner, because a zero byte would end the literal; the line below supplies it.
      const std::string_view escapes = "\\\\t\tn\nr\r0";
      const size_t at = escapes.find(line.front());
      Check(at != std::string_view::npos && at % 2 == 0);
      c = line.front() == '0' ? '\0' : escapes[at + 1];
      line.remove_prefix(1);
    }
    field += c;
  }
  return field;
}

// An opening quote decides the form. A bare field runs to the next comma or carriage return, or to
// the end of the text, and the separator is left for Expect.
std::string ReadCsvField(std::string_view& text) {
  if (text.empty() || text.front() != '"') {
    const size_t end = text.find_first_of(",\r");
    std::string field(text.substr(0, end));
    text.remove_prefix(field.size());
    return field;
  }
  std::string field;
  for (text.remove_prefix(1);; text.remove_prefix(1)) {
    Check(!text.empty());
    // Inside quotes, two quotes stand for one: the first is dropped here and the second appended
    // below. A single quote ends the field, and text that runs out before it fails the check
    // above.
    if (text.front() == '"') {
      if (text.size() < 2 || text[1] != '"') break;
      text.remove_prefix(1);
    }
    field += text.front();
  }
  text.remove_prefix(1);
  return field;
}

void Expect(std::string_view& text, std::string_view what) {
  Check(text.starts_with(what));
  text.remove_prefix(what.size());
}

void CheckWriters(const std::vector<ResultRow>& rows) {
  const auto utf8 = [](const ByteText& field) { return jichuan::GbkToUtf8(field.View()); };
  std::string tsv = jichuan::FormatRows(rows, OutputFormat::kTsv, OutputEncoding::kUtf8);
  std::string_view rest = tsv;
  for (const ResultRow& row : rows) {
    Check(ReadTsvField(rest) == utf8(row.title));
    Expect(rest, "\t");
    Check(ReadTsvField(rest) == utf8(row.url));
    Expect(rest, "\n");
  }
  // Nothing may follow the last row, so no rows must give an empty text.
  Check(rest.empty());

  for (auto encoding : {OutputEncoding::kUtf8, OutputEncoding::kGbk}) {
    for (auto csv_fields : {CsvFields::kSpreadsheetSafe, CsvFields::kRaw}) {
      std::string csv = jichuan::FormatRows(rows, OutputFormat::kCsv, encoding, csv_fields);
      rest = csv;
      Expect(rest, "title,url\r\n");
      const bool gbk = encoding == OutputEncoding::kGbk;
      // What a CSV field must read back as. "=1+1" is expected as "'=1+1" when spreadsheet-safe
      // and unchanged when raw; an empty field never gets the apostrophe.
      const auto written = [&](const ByteText& field) {
        const std::string text = gbk ? field.Bytes() : utf8(field);
        const bool guarded = csv_fields == CsvFields::kSpreadsheetSafe && !text.empty() &&
                             std::string_view("=+-@\t\r").find(text.front()) != std::string::npos;
        return guarded ? "'" + text : text;
      };
      for (const ResultRow& row : rows) {
        Check(ReadCsvField(rest) == written(row.title));
        Expect(rest, ",");
        Check(ReadCsvField(rest) == written(row.url));
        Expect(rest, "\r\n");
      }
      Check(rest.empty());
    }
    const std::string gbk_tsv = jichuan::FormatRows(rows, OutputFormat::kTsv, encoding);
    // Holds only if a line feed inside a field was escaped. This runs for both encodings, but the
    // GBK text is counted, not read back.
    Check(std::count(gbk_tsv.begin(), gbk_tsv.end(), '\n') == std::ssize(rows));
  }

  const std::string json = jichuan::FormatRows(rows, OutputFormat::kJson, OutputEncoding::kGbk);
  // JSON must be UTF-8 even though GBK was asked for.
  Check(IsUtf8(json));
  // Rows stand between an opening and a closing line, so 3 rows make 5 line feeds; no rows make a
  // single line.
  Check(std::count(json.begin(), json.end(), '\n') == std::ssize(rows) + (rows.empty() ? 1 : 2));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string_view> words =
      SplitAtZeros(std::string_view(reinterpret_cast<const char*>(data), size));
  try {
    const jichuan::CliOptions options = jichuan::ParseCliOptions(words);
    CheckEngine(options);
  } catch (const jichuan::UsageFailure&) {
  }

  std::vector<ResultRow> rows;
  // Words are taken in pairs and an odd last one is left out, so 5 words make 2 rows. This happens
  // whether or not the parsing accepted them.
  for (size_t i = 0; i + 1 < words.size(); i += 2) {
    // Byte 0x01 stands for the zero byte, which the cutting into words takes.
    std::string title(words[i]);
    std::string url(words[i + 1]);
    std::replace(title.begin(), title.end(), '\x01', '\0');
    std::replace(url.begin(), url.end(), '\x01', '\0');
    rows.push_back({ByteText(std::move(title)), ByteText(std::move(url))});
  }
  CheckWriters(rows);
  return 0;
}
