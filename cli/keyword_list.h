// The keyword list of jichuan-search: many searches from one file.
#pragma once

#include <istream>
#include <string>
#include <vector>

namespace jichuan {

// How a keyword file is written.
enum class KeywordFileEncoding { kUtf8, kGbk };

// The keywords of `in`, UTF-8, one a line in file order: each line without
// its line end (LF or CR LF) and without blanks around it; blank lines and
// lines whose first non-blank character is "#" are passed over, and so is a
// byte-order mark at the very start.
//   "# brands\n霁川\r\n\n  西昌 卫星 \n" -> {"霁川", "西昌 卫星"}
std::vector<std::string> ReadKeywordLines(std::istream& in);

// ReadKeywordLines of the file at `path`, or of `standard_input` when path is
// "-". Throws CommandLineFailure when the file cannot be read.
std::vector<std::string> ReadKeywordFile(const std::string& path, std::istream& standard_input);

}  // namespace jichuan
