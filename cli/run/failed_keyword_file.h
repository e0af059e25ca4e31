// The --failed file of jichuan-search: the keywords a later run must search
// again, one a line, in UTF-8, so that --keywords of it does exactly that.
#pragma once

#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace jichuan {

class FailedKeywordFile {
 public:
  // Opens the file at `path` (UTF-8 name), emptying it. Throws
  // CommandLineFailure when it cannot be opened.
  explicit FailedKeywordFile(const std::string& path);
  ~FailedKeywordFile();
  FailedKeywordFile(const FailedKeywordFile&) = delete;
  FailedKeywordFile& operator=(const FailedKeywordFile&) = delete;

  // Adds `keyword_utf8` and a line end, and flushes, so that what was added
  // is kept whatever ends the process later. Throws CommandLineFailure when
  // the file cannot be written.
  void Add(std::string_view keyword_utf8);

 private:
  std::string path_;
  std::FILE* file_;
};

}  // namespace jichuan
