/*
 * Turns the bytes of a keyword list into UTF-8 keywords with their line numbers, and words the
 * refusals for input that cannot be used. ReadKeywordFile picks the stream, ReadKeywordLines
 * splits it at line feeds, and KeywordOfLine checks, trims and converts one line at a time, so a
 * bad line ends the reading with an exception and no partial list. KeywordsFrom then cuts the list
 * at a starting keyword, and RefuseUnsendableKeyword tests a keyword against GBK, with
 * KeywordPlace saying where it stands.
 */
#include "cli/run/keyword_list.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <optional>

#include "cli/command_line_failure.h"
#include "cli/program_streams.h"
#include "search/byte_text.h"
#include "search/code_page.h"
#include "search/file_name.h"

namespace jichuan {
namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16ByteOrderMarks[] = {"\xFF\xFE", "\xFE\xFF"};

std::string LineOf(int64_t line, std::string_view source) {
  return "line " + std::to_string(line) + " of " + std::string(source);
}

// Strict decoding turns each malformed byte into U+FFFD, whose UTF-8 form is
// three bytes, so only well-formed UTF-8 comes back unchanged.
bool IsUtf8(std::string_view bytes) { return Utf16ToUtf8(Utf8ToUtf16(bytes)) == bytes; }

// GBK has no U+FFFD of its own, so one in the widened text marks a bad byte.
bool IsGbk(std::string_view bytes) {
  return WidenGbkToUtf16(bytes).find(u'\uFFFD') == std::u16string::npos;
}

// Why `bytes` (line `line` of its list) is not UTF-8, or nothing when it is.
std::optional<std::string> NotUtf8Reason(std::string_view bytes, int64_t line) {
  // Tested before the zero byte, since ASCII text in UTF-16 holds zero bytes too and would
  // otherwise get the less telling reason.
  const bool utf16_mark =
      line == 1 && std::ranges::any_of(kUtf16ByteOrderMarks, [bytes](std::string_view mark) {
        return bytes.starts_with(mark);
      });
  if (utf16_mark) return " (it starts with a UTF-16 byte-order mark)";
  if (bytes.find('\0') != std::string_view::npos) return " (it holds a zero byte)";
  // The empty text is still a refusal: the caller tests whether a reason is present, not whether
  // it has words.
  if (!IsUtf8(bytes)) return "";
  return std::nullopt;
}

// The keyword of one line, UTF-8, or nothing for a blank or "#" line.
std::optional<std::string> KeywordOfLine(std::string_view bytes, int64_t line,
                                         KeywordFileEncoding encoding, std::string_view source) {
  if (encoding == KeywordFileEncoding::kUtf8) {
    // Dropped before trimming, or a first line of the mark and "# brands" would not begin with "#"
    // and would pass as a keyword.
    if (line == 1 && bytes.starts_with(kUtf8ByteOrderMark)) {
      bytes.remove_prefix(kUtf8ByteOrderMark.size());
    }
    if (const auto reason = NotUtf8Reason(bytes, line)) {
      throw RefusedInputFailure("jichuan-search: " + LineOf(line, source) + " is not UTF-8" +
                                *reason + "; for a GBK file give --keywords-encoding gbk.");
    }
  } else if (bytes.find('\0') != std::string_view::npos || !IsGbk(bytes)) {
    throw RefusedInputFailure("jichuan-search: " + LineOf(line, source) + " is not GBK text.");
  }
  // A GBK trail byte is never a blank or "#", so trimming and the comment
  // test work on the bytes of either encoding.
  const std::string_view text = TrimBlanks(bytes, BlankSet::kAsciiWhitespace);
  if (text.empty() || text.front() == '#') return std::nullopt;
  return encoding == KeywordFileEncoding::kUtf8 ? std::string(text) : GbkToUtf8(text);
}

}  // namespace

std::vector<ListedKeyword> ReadKeywordLines(std::istream& in, KeywordFileEncoding encoding,
                                            std::string_view source) {
  std::vector<ListedKeyword> keywords;
  std::string line;
  // Counts passed-over lines too, so the number matches what an editor shows.
  for (int64_t number = 1; std::getline(in, line); ++number) {
    if (auto keyword = KeywordOfLine(line, number, encoding, source)) {
      keywords.push_back({std::move(*keyword), number});
    }
  }
  // After a read error an empty list is returned instead of refused, so that ReadKeywordFile can
  // report the failed read.
  if (keywords.empty() && !in.bad()) {
    throw RefusedInputFailure("jichuan-search: no keyword in " + std::string(source) + ".");
  }
  return keywords;
}

std::vector<ListedKeyword> ReadKeywordFile(const std::string& path, std::istream& standard_input,
                                           KeywordFileEncoding encoding) {
  const std::string source = KeywordSourceName(path);
  // Keeps an error number left by earlier work from being taken for the cause of a failed open.
  errno = 0;
  if (path == "-") {
    std::vector<ListedKeyword> keywords = ReadKeywordLines(standard_input, encoding, source);
    // A read error ends the loop just as the end of input does, so keywords read before it are
    // dropped here rather than passed off as the whole list.
    if (standard_input.bad()) {
      throw CommandLineFailure("jichuan-search: cannot read the keywords from standard input");
    }
    return keywords;
  }
  std::ifstream file(PathFromUtf8Name(path), std::ios::binary);
  if (!file) throw FileFailure("open the keyword file", path);
  std::vector<ListedKeyword> keywords = ReadKeywordLines(file, encoding, source);
  if (file.bad()) throw CommandLineFailure("jichuan-search: cannot read the keyword file " + path);
  return keywords;
}

std::vector<ListedKeyword> KeywordsFrom(std::span<const ListedKeyword> keywords,
                                        std::string_view start_at, std::string_view source) {
  const std::string_view wanted = TrimBlanks(start_at, BlankSet::kAsciiWhitespace);
  // With duplicates the earliest match counts: "a", "b", "a" from "a" gives all three.
  const auto first = std::ranges::find(keywords, wanted, &ListedKeyword::utf8);
  if (first == keywords.end()) {
    throw RefusedInputFailure("jichuan-search: --start-at " + Quoted(start_at) +
                              " is no keyword of " + std::string(source) + ".");
  }
  // Copies the elements, so a caller may assign the result to the very vector the span views, as
  // SendableKeywords does.
  return {first, keywords.end()};
}

std::string KeywordSourceName(std::string_view path) {
  return path == "-" ? "standard input" : std::string(path);
}

void RefuseUnsendableKeyword(std::string_view keyword_utf8, std::string_view place) {
  const std::optional<char32_t> lacked = FirstCodePointGbkLacks(Utf8ToUtf16(keyword_utf8));
  if (!lacked) return;
  const std::string where = place.empty() ? "" : " (" + std::string(place) + ")";
  throw RefusedInputFailure("jichuan-search: the keyword " + Quoted(keyword_utf8) + where +
                            " holds " + CodePointName(*lacked) + ", which GBK does not have.");
}

std::string KeywordPlace(const ListedKeyword& keyword, std::string_view source) {
  return LineOf(keyword.line, source);
}

}  // namespace jichuan
