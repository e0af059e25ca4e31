/*
 * Reads search keywords, one a line, from a named file or from standard input: ReadKeywordFile
 * picks the stream, ReadKeywordLines consumes it, and the stream is then checked for a read error.
 */
#include "cli/keyword_list.h"

#include <cerrno>
#include <fstream>
#include <string_view>

#include "cli/command_line_failure.h"
#include "cli/program_streams.h"
#include "search/byte_text.h"

namespace jichuan {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

std::vector<std::string> ReadKeywordLines(std::istream& in) {
  std::vector<std::string> keywords;
  std::string line;
  for (bool first = true; std::getline(in, line); first = false) {
    std::string_view text = line;
    // Removed before the trimming, since the mark would otherwise hide a leading blank or "#".
    if (first && text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    text = TrimBlanks(text, BlankSet::kAsciiWhitespace);
    if (text.empty() || text.front() == '#') continue;
    keywords.emplace_back(text);
  }
  return keywords;
}

std::vector<std::string> ReadKeywordFile(const std::string& path, std::istream& standard_input) {
  // Cleared so that FileFailure does not add a reason left over from an earlier call.
  errno = 0;
  if (path == "-") {
    std::vector<std::string> keywords = ReadKeywordLines(standard_input);
    // A normal end of input sets failbit as well, so bad() is the test that singles out a read
    // error.
    if (standard_input.bad()) {
      throw CommandLineFailure("jichuan-search: cannot read the keywords from standard input");
    }
    return keywords;
  }
  std::ifstream file(PathFromUtf8(path), std::ios::binary);
  if (!file) throw FileFailure("open the keyword file", path);
  std::vector<std::string> keywords = ReadKeywordLines(file);
  if (file.bad()) throw CommandLineFailure("jichuan-search: cannot read the keyword file " + path);
  return keywords;
}

}  // namespace jichuan
