#include "cli/row_writer.h"

#include <string_view>

#include "search/code_page.h"

namespace jichuan {

namespace {

// How many bytes of `field` from `at` on belong together in TSV as held in
// GBK: a GBK trail byte may be 0x5C, which belongs to its character and is no
// backslash to escape. The system's own stepping (CharacterEnd) would take any
// byte after a lead byte as its trail; here only a byte GBK allows as a trail
// (0x40-0xFE but 0x7F) joins its lead, so that a tab, line end or zero byte
// after a lone lead byte is still escaped and never breaks the line.
size_t TsvCharacterLength(std::string_view field, size_t at) {
  if (CharacterEnd(field, at) == at + 1) return 1;
  const auto trail = static_cast<unsigned char>(field[at + 1]);
  return trail >= 0x40 && trail != 0x7F && trail != 0xFF ? 2 : 1;
}

// Bytes of a field in the output encoding. JSON always asks for UTF-8.
std::string FieldBytes(const ByteText& field, OutputEncoding encoding) {
  if (encoding == OutputEncoding::kGbk) return field.Bytes();
  return GbkToUtf8(field.View());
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

// UTF-8 never has a backslash inside a character, so there the pairing is off.
void AppendTsvField(std::string& out, std::string_view field, bool pair_gbk) {
  for (size_t i = 0; i < field.size(); ++i) {
    if (pair_gbk && TsvCharacterLength(field, i) == 2) {
      out.append(field.substr(i, 2));
      ++i;
      continue;
    }
    std::string_view escape = TsvEscape(field[i]);
    if (escape.empty()) {
      out += field[i];
    } else {
      out += escape;
    }
  }
}

void AppendCsvField(std::string& out, std::string_view field) {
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
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (char c : utf8) {
    auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (b < 0x20) {
      out += "\\u00";
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
    } else {
      out += c;
    }
  }
  out += '"';
}

std::string FormatTsv(std::span<const ResultRow> rows, OutputEncoding encoding) {
  std::string out;
  bool gbk = encoding == OutputEncoding::kGbk;
  for (const ResultRow& row : rows) {
    AppendTsvField(out, FieldBytes(row.title, encoding), gbk);
    out += '\t';
    AppendTsvField(out, FieldBytes(row.url, encoding), gbk);
    out += '\n';
  }
  return out;
}

std::string FormatCsv(std::span<const ResultRow> rows, OutputEncoding encoding) {
  std::string out = "title,url\r\n";
  for (const ResultRow& row : rows) {
    AppendCsvField(out, FieldBytes(row.title, encoding));
    out += ',';
    AppendCsvField(out, FieldBytes(row.url, encoding));
    out += "\r\n";
  }
  return out;
}

std::string FormatJson(std::span<const ResultRow> rows) {
  if (rows.empty()) return "[]\n";
  std::string out = "[\n";
  for (size_t i = 0; i < rows.size(); ++i) {
    out += "  {\"title\": ";
    AppendJsonString(out, FieldBytes(rows[i].title, OutputEncoding::kUtf8));
    out += ", \"url\": ";
    AppendJsonString(out, FieldBytes(rows[i].url, OutputEncoding::kUtf8));
    out += i + 1 < rows.size() ? "},\n" : "}\n";
  }
  out += "]\n";
  return out;
}

}  // namespace

std::string FormatRows(std::span<const ResultRow> rows, OutputFormat format,
                       OutputEncoding encoding) {
  switch (format) {
    case OutputFormat::kCsv:
      return FormatCsv(rows, encoding);
    case OutputFormat::kJson:
      return FormatJson(rows);
    case OutputFormat::kTsv:
    default:
      return FormatTsv(rows, encoding);
  }
}

}  // namespace jichuan
