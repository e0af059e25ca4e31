/*
 * Decides which rows leave the output and turns the texts of the rest into what a reader sees.
 * Both cleaners decode character references before they touch control characters, so a control
 * written as a reference, such as &#27;, is dropped like a raw one.
 */
#include "cli/output/row_cleaning.h"

#include <algorithm>

#include "cli/output/control_characters.h"
#include "search/character_references.h"

namespace jichuan {

namespace {

// Joins the blank runs and drops the other control characters, so that a
// control between two blanks leaves one space.
std::string JoinBlanksDroppingControls(std::string_view text, OutputEncoding encoding) {
  return JoinBlankRuns(text, BlankSet::kHtmlWhitespace,
                       [encoding](std::string_view all, size_t offset) {
                         return ControlCharacterLength(all, offset, encoding);
                       });
}

std::string DecodeReferences(std::string_view text, OutputEncoding encoding) {
  return encoding == OutputEncoding::kGbk ? DecodeCharacterReferencesInGbk(text)
                                          : DecodeCharacterReferences(text);
}

}  // namespace

bool IsScriptStringHeading(const ByteText& url) {
  const std::string_view bytes = url.View();
  // The ends_with test must come first: on an empty URL, size() - 1 would wrap round to a huge
  // offset.
  return bytes.ends_with('\\') && !IsTrailByteAtOffset(bytes, bytes.size() - 1);
}

void LeaveOutRows(std::vector<DetailedRow>& rows, const RowsLeftOut& left_out) {
  // Either reason is enough to drop a row, and with both flags false no row goes.
  std::erase_if(rows, [&left_out](const DetailedRow& row) {
    return (left_out.advertisements && row.advertisement) ||
           (left_out.script_string_headings && IsScriptStringHeading(row.url));
  });
}

std::string CleanTitle(std::string_view text, OutputEncoding encoding) {
  return JoinBlanksDroppingControls(DecodeReferences(text, encoding), encoding);
}

std::string CleanUrl(std::string_view text, OutputEncoding encoding) {
  return DropControlCharacters(DecodeReferences(text, encoding), encoding);
}

}  // namespace jichuan
