#include "cli/output/row_cleaning.h"

#include <algorithm>

#include "cli/output/control_characters.h"
#include "search/character_references.h"

namespace jichuan {

namespace {

// HTML's blanks and line breaks. All are ASCII below 0x40, so in GBK none is
// ever the trail byte of a double-byte character.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// Joins the blank runs and drops the other control characters, so that a
// control between two blanks leaves one space.
std::string JoinBlankRuns(std::string_view text, OutputEncoding encoding) {
  std::string joined;
  joined.reserve(text.size());
  bool blank_before = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (IsBlank(c)) {
      blank_before = !joined.empty();
      continue;
    }
    if (const size_t control = ControlCharacterLength(text, i, encoding); control > 0) {
      i += control - 1;
      continue;
    }
    if (blank_before) joined += ' ';
    blank_before = false;
    joined += c;
  }
  return joined;
}

std::string DecodeReferences(std::string_view text, OutputEncoding encoding) {
  return encoding == OutputEncoding::kGbk ? DecodeCharacterReferencesInGbk(text)
                                          : DecodeCharacterReferences(text);
}

}  // namespace

bool IsScriptStringHeading(const ByteText& url) {
  const std::string_view bytes = url.View();
  return bytes.ends_with('\\') && !IsTrailByteAtOffset(bytes, bytes.size() - 1);
}

void LeaveOutRows(std::vector<DetailedRow>& rows, const RowsLeftOut& left_out) {
  std::erase_if(rows, [&left_out](const DetailedRow& row) {
    return (left_out.advertisements && row.advertisement) ||
           (left_out.script_string_headings && IsScriptStringHeading(row.url));
  });
}

std::string CleanTitle(std::string_view text, OutputEncoding encoding) {
  return JoinBlankRuns(DecodeReferences(text, encoding), encoding);
}

std::string CleanUrl(std::string_view text, OutputEncoding encoding) {
  return DropControlCharacters(DecodeReferences(text, encoding), encoding);
}

}  // namespace jichuan
