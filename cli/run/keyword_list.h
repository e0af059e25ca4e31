// The keyword list of jichuan-search: many searches from one file.
#pragma once

#include <cstdint>
#include <istream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace jichuan {

// How a keyword file is written.
enum class KeywordFileEncoding { kUtf8, kGbk };

// One keyword of a list, UTF-8, and the line of the file it stands on (from 1).
struct ListedKeyword {
  std::string utf8;
  int64_t line = 0;

  bool operator==(const ListedKeyword&) const = default;
};

// The keywords of `in`, one a line in file order: each line without its line
// end (LF or CR LF) and without blanks around it; blank lines and lines whose
// first non-blank character is "#" are passed over. `source` names the list
// in refusals (KeywordSourceName).
//   kUtf8: the bytes must be UTF-8; a UTF-8 byte-order mark at the very start
//     is passed over. A UTF-16 byte-order mark (FF FE or FE FF) or any zero
//     byte counts as not UTF-8.
//     "# brands\n霁川\r\n\n  西昌 卫星 \n" -> {{"霁川", 2}, {"西昌 卫星", 4}}
//   kGbk: the bytes must be GBK (a zero byte counts as not GBK); the keywords
//     are handed on as UTF-8.  "\xF6\xAB\xB4\xA8\n" -> {{"霁川", 1}}
// Throws RefusedInputFailure naming `source` and the first line that is not
// text of `encoding`, and when no keyword is left:
//   "jichuan-search: line 2 of a.txt is not UTF-8; for a GBK file give
//    --keywords-encoding gbk."
//   "jichuan-search: line 1 of a.txt is not UTF-8 (it starts with a UTF-16
//    byte-order mark); ..."
//   "jichuan-search: line 3 of a.txt is not GBK text."
//   "jichuan-search: no keyword in a.txt."
std::vector<ListedKeyword> ReadKeywordLines(std::istream& in, KeywordFileEncoding encoding,
                                            std::string_view source);

// ReadKeywordLines of the file at `path`, or of `standard_input` when path is
// "-". Throws CommandLineFailure when the file cannot be read.
std::vector<ListedKeyword> ReadKeywordFile(const std::string& path, std::istream& standard_input,
                                           KeywordFileEncoding encoding);

// The keywords of `keywords` from the first one equal to `start_at` (blanks
// around it trimmed, as a line's are) to the end. Throws RefusedInputFailure
// naming `start_at` and the list (`source`, as for ReadKeywordLines) when
// none is equal:
//   {"a", "b", "c"} from "b" -> {"b", "c"};  from "a" -> all three
std::vector<ListedKeyword> KeywordsFrom(std::span<const ListedKeyword> keywords,
                                        std::string_view start_at, std::string_view source);

// How a refusal names the list at `path`: "standard input" for "-", else the
// path as given.
std::string KeywordSourceName(std::string_view path);

// Throws RefusedInputFailure when `keyword_utf8` holds a character GBK cannot
// hold (FirstCodePointGbkLacks), naming the keyword, `place` when not empty,
// and the character as U+ and at least 4 upper-case hex digits:
//   "a한" -> jichuan-search: the keyword "a한" holds U+D55C, which GBK does
//            not have.
//   "😀", place "line 3 of a.txt" -> jichuan-search: the keyword "😀" (line 3
//            of a.txt) holds U+1F600, which GBK does not have.
// Malformed UTF-8 counts as U+FFFD, which GBK does not have either.
void RefuseUnsendableKeyword(std::string_view keyword_utf8, std::string_view place = {});

// Where a listed keyword stands, for RefuseUnsendableKeyword: "line 3 of a.txt".
std::string KeywordPlace(const ListedKeyword& keyword, std::string_view source);

}  // namespace jichuan
