#include "cli/output/row_writer.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "cli/output/control_characters.h"
#include "cli/output/row_cleaning.h"
#include "search/ascii.h"
#include "search/code_page.h"

namespace jichuan {

namespace {

// Bytes of a field in the output encoding, its UTF-8 taken from `utf8` when
// made already. JSON always asks for UTF-8.
std::string FieldBytes(const ByteText& field, const std::string* utf8, OutputEncoding encoding) {
  if (encoding == OutputEncoding::kGbk) return field.Bytes();
  return utf8 != nullptr ? *utf8 : GbkToUtf8(field.View());
}

// The TSV escape of one byte, or empty when it stands for itself.
std::string_view TsvEscape(char c) {
  switch (c) {
    case '\\':
      return "\\\\";
    case '\t':
      return "\\t";
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case '\0':
      return std::string_view("\\0", 2);
    default:
      return {};
  }
}

// In GBK a trail byte may be 0x5C, which belongs to its character and is no
// backslash to escape. Only a well-formed pair is kept whole, so that a tab,
// line end or zero byte after a lone lead byte is still escaped and never
// breaks the line. UTF-8 never has a backslash inside a character, so there
// the pairing is off. For a terminal the control characters TSV leaves are
// shown after its own escapes, so that "\x1B" reads back as one.
void AppendTsvField(std::string& out, std::string_view field, OutputEncoding encoding,
                    bool show_controls) {
  const bool pair_gbk = encoding == OutputEncoding::kGbk;
  for (size_t i = 0; i < field.size(); ++i) {
    if (pair_gbk && WellFormedCharacterEnd(field, i) == i + 2) {
      out.append(field.substr(i, 2));
      ++i;
      continue;
    }
    std::string_view escape = TsvEscape(field[i]);
    const size_t control =
        show_controls && escape.empty() ? ControlCharacterLength(field, i, encoding) : 0;
    if (control > 0) {
      out += ShowControlCharacters(field.substr(i, control), encoding);
      i += control - 1;
    } else if (escape.empty()) {
      out += field[i];
    } else {
      out += escape;
    }
  }
}

// The first bytes a spreadsheet takes for a formula or a command. They are
// ASCII, so no GBK or UTF-8 character begins with one of them.
bool StartsLikeAFormula(std::string_view field) {
  return !field.empty() &&
         std::string_view("=+-@\t\r").find(field.front()) != std::string_view::npos;
}

void AppendCsvField(std::string& out, std::string_view field, CsvFields csv_fields) {
  std::string guarded;
  if (csv_fields == CsvFields::kSpreadsheetSafe && StartsLikeAFormula(field)) {
    guarded = "'" + std::string(field);
    field = guarded;
  }
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += field;
    return;
  }
  out += '"';
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void AppendJsonString(std::string& out, std::string_view utf8) {
  out += '"';
  for (size_t i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
    const size_t control = ControlCharacterLength(utf8, i, OutputEncoding::kUtf8);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (control > 0) {
      // Below 0x20, DEL and C1 alike, so that no terminal acts on them.
      const unsigned code = ControlCharacterCode(utf8, i, control);
      out += "\\u00";
      out += kLowerHexDigits[code >> 4];
      out += kLowerHexDigits[code & 0xF];
      i += control - 1;
    } else {
      out += c;
    }
  }
  out += '"';
}

// One output field: a GBK text as the row holds it, a UTF-8 text, or a whole
// number or truth value that JSON writes bare.
struct Field {
  enum class Kind { kGbkText, kUtf8Text, kNumber, kTruth };
  // What --clean does to a GBK text.
  enum class Cleaning { kNone, kTitle, kUrl };
  std::string_view name;
  Kind kind = Kind::kGbkText;
  const ByteText* gbk = nullptr;
  Cleaning cleaning = Cleaning::kNone;
  std::string_view utf8 = {};
  int64_t number = 0;                        // the number, or 1 for true and 0 for false
  const std::string* gbk_as_utf8 = nullptr;  // the GBK text as UTF-8, when made already
};

// The fields of one row, in column order.
struct Record {
  std::array<Field, 10> fields;
  size_t count = 0;

  void Add(std::string_view name, const ByteText& text, const std::string* as_utf8,
           Field::Cleaning cleaning = Field::Cleaning::kNone) {
    fields[count++] = {.name = name,
                       .kind = Field::Kind::kGbkText,
                       .gbk = &text,
                       .cleaning = cleaning,
                       .gbk_as_utf8 = as_utf8};
  }
  void AddUtf8(std::string_view name, std::string_view text) {
    fields[count++] = {name, Field::Kind::kUtf8Text, nullptr, Field::Cleaning::kNone, text};
  }
  void AddNumber(std::string_view name, int64_t number) {
    fields[count++] = {name, Field::Kind::kNumber, nullptr, Field::Cleaning::kNone, {}, number};
  }
  void AddTruth(std::string_view name, bool truth) {
    fields[count++] = {name, Field::Kind::kTruth, nullptr, Field::Cleaning::kNone, {}, truth};
  }
  std::span<const Field> Fields() const { return std::span(fields).first(count); }
};

Record RecordOf(const DetailedRow& row, const RowColumns& columns, RowTexts texts) {
  const bool clean = texts == RowTexts::kCleaned;
  const RowUtf8Texts* utf8 = row.utf8 ? &*row.utf8 : nullptr;
  const auto made = [utf8](std::string RowUtf8Texts::*text) {
    return utf8 != nullptr ? &(utf8->*text) : nullptr;
  };
  Record record;
  record.Add("title", row.title, made(&RowUtf8Texts::title),
             clean ? Field::Cleaning::kTitle : Field::Cleaning::kNone);
  record.Add("url", row.url, made(&RowUtf8Texts::url),
             clean ? Field::Cleaning::kUrl : Field::Cleaning::kNone);
  if (columns.keyword) record.Add("keyword", row.keyword, made(&RowUtf8Texts::keyword));
  if (columns.page_and_rank) {
    record.AddNumber("page", row.page);
    record.AddNumber("rank", row.rank);
  }
  if (columns.target) record.Add("target", row.target, made(&RowUtf8Texts::target));
  if (columns.ad) record.AddTruth("ad", row.advertisement);
  if (columns.seen) {
    record.AddUtf8("first_seen", row.first_seen);
    record.AddUtf8("last_seen", row.last_seen);
    record.AddNumber("times_seen", row.times_seen);
  }
  return record;
}

std::string CleanedText(const Field& field, std::string text, OutputEncoding encoding,
                        RowTexts texts) {
  switch (field.cleaning) {
    case Field::Cleaning::kTitle:
      return CleanTitle(text, encoding);
    case Field::Cleaning::kUrl:
      return CleanUrl(text, encoding);
    case Field::Cleaning::kNone:
    default:
      return texts == RowTexts::kCleaned ? DropControlCharacters(text, encoding) : text;
  }
}

// The field as TSV, CSV and JSON write it, before their escaping or quoting;
// JSON always asks for UTF-8.
std::string FieldText(const Field& field, OutputEncoding encoding, RowTexts texts) {
  switch (field.kind) {
    case Field::Kind::kGbkText:
      return CleanedText(field, FieldBytes(*field.gbk, field.gbk_as_utf8, encoding), encoding,
                         texts);
    case Field::Kind::kUtf8Text:
      return encoding == OutputEncoding::kGbk ? Utf8ToGbk(field.utf8) : std::string(field.utf8);
    case Field::Kind::kTruth:
      return field.number != 0 ? "true" : "false";
    case Field::Kind::kNumber:
    default:
      return std::to_string(field.number);
  }
}

bool IsJsonText(const Field& field) {
  return field.kind == Field::Kind::kGbkText || field.kind == Field::Kind::kUtf8Text;
}

void AppendTsvLine(std::string& out, const Record& record, OutputEncoding encoding,
                   RowTexts texts) {
  const bool show = texts == RowTexts::kShownOnATerminal;
  for (const Field& field : record.Fields()) {
    if (&field != record.fields.data()) out += '\t';
    AppendTsvField(out, FieldText(field, encoding, texts), encoding, show);
  }
  out += '\n';
}

void AppendCsvLine(std::string& out, const Record& record, OutputEncoding encoding,
                   CsvFields csv_fields, RowTexts texts) {
  for (const Field& field : record.Fields()) {
    if (&field != record.fields.data()) out += ',';
    std::string text = FieldText(field, encoding, texts);
    if (texts == RowTexts::kShownOnATerminal) text = ShowControlCharacters(text, encoding);
    AppendCsvField(out, text, csv_fields);
  }
  out += "\r\n";
}

void AppendCsvHeader(std::string& out, const Record& record) {
  for (const Field& field : record.Fields()) {
    if (&field != record.fields.data()) out += ',';
    out += field.name;
  }
  out += "\r\n";
}

// {"name": value, ...} on one line, without its line end.
void AppendJsonObject(std::string& out, const Record& record, RowTexts texts) {
  for (const Field& field : record.Fields()) {
    out += &field == record.fields.data() ? "{" : ", ";
    AppendJsonString(out, field.name);
    out += ": ";
    const std::string text = FieldText(field, OutputEncoding::kUtf8, texts);
    if (IsJsonText(field)) {
      AppendJsonString(out, text);
    } else {
      out += text;
    }
  }
  out += '}';
}

}  // namespace

RowUtf8Texts Utf8TextsOf(const DetailedRow& row) {
  return {.keyword = GbkToUtf8(row.keyword.View()),
          .title = GbkToUtf8(row.title.View()),
          .url = GbkToUtf8(row.url.View()),
          .target = GbkToUtf8(row.target.View())};
}

OutputEncoding WrittenEncoding(OutputFormat format, OutputEncoding asked) {
  const bool json = format == OutputFormat::kJson || format == OutputFormat::kJsonLines;
  return json ? OutputEncoding::kUtf8 : asked;
}

RowStreamWriter::RowStreamWriter(const RowColumns& columns, OutputFormat format,
                                 OutputEncoding encoding, PriorOutput prior, CsvFields csv_fields,
                                 RowTexts texts)
    : columns_(columns),
      format_(format),
      encoding_(encoding),
      csv_fields_(csv_fields),
      texts_(texts),
      opened_before_(prior != PriorOutput::kNothing),
      wrote_a_row_(prior == PriorOutput::kRows) {}

std::string RowStreamWriter::Opening() const {
  std::string out;
  if (opened_before_) return out;
  if (format_ == OutputFormat::kCsv)
    AppendCsvHeader(out, RecordOf(DetailedRow{}, columns_, texts_));
  if (format_ == OutputFormat::kJson) out += '[';
  return out;
}

std::string RowStreamWriter::Rows(std::span<const DetailedRow> rows) {
  std::string out;
  for (const DetailedRow& row : rows) {
    const Record record = RecordOf(row, columns_, texts_);
    switch (format_) {
      case OutputFormat::kCsv:
        AppendCsvLine(out, record, encoding_, csv_fields_, texts_);
        break;
      case OutputFormat::kJson:
        // The comma waits for the next row, so that the text so far closes
        // into a valid array whenever the run stops.
        out += wrote_a_row_ ? ",\n  " : "\n  ";
        AppendJsonObject(out, record, texts_);
        break;
      case OutputFormat::kJsonLines:
        AppendJsonObject(out, record, texts_);
        out += '\n';
        break;
      case OutputFormat::kTsv:
      default:
        AppendTsvLine(out, record, encoding_, texts_);
        break;
    }
    wrote_a_row_ = true;
  }
  return out;
}

std::string RowStreamWriter::Closing() const {
  if (format_ != OutputFormat::kJson) return {};
  return wrote_a_row_ ? "\n]\n" : "]\n";
}

std::string FormatRows(std::span<const ResultRow> rows, OutputFormat format,
                       OutputEncoding encoding, CsvFields csv_fields) {
  std::vector<DetailedRow> detailed;
  detailed.reserve(rows.size());
  for (const ResultRow& row : rows) {
    DetailedRow& detailed_row = detailed.emplace_back();
    detailed_row.title = row.title;
    detailed_row.url = row.url;
  }
  return FormatRows(detailed, RowColumns{}, format, encoding, csv_fields);
}

std::string FormatRows(std::span<const DetailedRow> rows, const RowColumns& columns,
                       OutputFormat format, OutputEncoding encoding, CsvFields csv_fields,
                       RowTexts texts) {
  RowStreamWriter writer(columns, format, encoding, PriorOutput::kNothing, csv_fields, texts);
  std::string out = writer.Opening();
  out += writer.Rows(rows);
  out += writer.Closing();
  return out;
}

}  // namespace jichuan
