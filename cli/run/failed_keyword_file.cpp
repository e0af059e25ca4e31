/*
 * Keeps one C file handle open for the object's life and writes each keyword through it, flushed
 * at once.
 */
#include "cli/run/failed_keyword_file.h"

#include <cerrno>

#include "cli/command_line_failure.h"
#include "cli/program_streams.h"

namespace jichuan {

FailedKeywordFile::FailedKeywordFile(const std::string& path) : path_(path) {
  errno = 0;
  file_ = OpenUtf8File(path, "wb");
  if (!file_) throw FileFailure("write the failed keywords to", path);
}

// Runs only if the constructor finished, so the handle is never null here.
FailedKeywordFile::~FailedKeywordFile() { std::fclose(file_); }

void FailedKeywordFile::Add(std::string_view keyword_utf8) {
  errno = 0;
  const std::string line = std::string(keyword_utf8) + "\n";
  if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0) {
    throw FileFailure("write the failed keywords to", path_);
  }
}

}  // namespace jichuan
