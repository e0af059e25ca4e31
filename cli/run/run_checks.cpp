#include "cli/run/run_checks.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "cli/command_line_failure.h"
#include "cli/output/row_output.h"
#include "cli/program_streams.h"
#include "fetch/web/secure_channel.h"
#include "search/file_name.h"
#include "search/system_error_text.h"
#include "store/store_name.h"
#include "store/whole_file.h"

namespace jichuan {
namespace {

namespace fs = std::filesystem;

// "jichuan-search: cannot <doing> the <option> file <file>: <problem>.", the
// problem being the system's reason for errno when `problem` is empty.
RefusedInputFailure FileRefusal(std::string_view doing, std::string_view option,
                                std::string_view file, std::string problem = {}) {
  const int error = errno;
  if (problem.empty() && error != 0) problem = ErrnoText(error);
  std::string message = "jichuan-search: cannot " + std::string(doing) + " the " +
                        std::string(option) + " file " + std::string(file);
  if (!problem.empty()) message += ": " + problem;
  return RefusedInputFailure(message + ".");
}

#ifdef _WIN32
constexpr std::string_view kSeparators = "/\\";
#else
constexpr std::string_view kSeparators = "/";
#endif

// The folder part of the UTF-8 file name `path`, as given: "d" for "d/f",
// "/" for "/f", "." for "f".
std::string FolderOf(std::string_view path) {
  const size_t last = path.find_last_of(kSeparators);
  if (last == std::string_view::npos) return ".";
  return std::string(path.substr(0, last == 0 ? 1 : last));
}

void CheckCertificateFile(const std::string& path) {
  std::error_code ignored;
  if (fs::is_directory(PathFromUtf8Name(path), ignored)) {
    throw FileRefusal("read", "--cacert", path, "it is a folder");
  }
  errno = 0;
  std::ifstream in(PathFromUtf8Name(path), std::ios::binary);
  if (!in) throw FileRefusal("read", "--cacert", path);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) throw FileRefusal("read", "--cacert", path);
  if (text.find(kPemCertificateStart) == std::string::npos) {
    throw RefusedInputFailure("jichuan-search: the --cacert file " + path +
                              " holds no PEM certificate.");
  }
}

void CheckFolderOf(std::string_view option, const std::string& path) {
  const std::string folder = FolderOf(path);
  std::error_code ignored;
  if (!fs::is_directory(PathFromUtf8Name(folder), ignored)) {
    throw FileRefusal("write", option, path, "there is no folder " + folder);
  }
  if (fs::is_directory(PathFromUtf8Name(path), ignored)) {
    throw FileRefusal("write", option, path, "it is a folder");
  }
}

void CheckWritableFile(std::string_view option, const std::string& path) {
  const fs::path file = PathFromUtf8Name(path);
  CheckFolderOf(option, path);
  std::error_code ignored;
  const bool existed = fs::exists(file, ignored);
  errno = 0;
  // Appending leaves an existing file's bytes as they are.
  std::FILE* const opened = OpenUtf8File(path, "ab");
  if (opened == nullptr) throw FileRefusal("write", option, path);
  std::fclose(opened);
  // Through a link that led nowhere, what was made is the link's target: that
  // goes, and the link stays as it was.
  if (!existed) fs::remove(fs::canonical(file, ignored), ignored);
}

// The feed is written through a new file beside it (ReplaceFileWhole): a
// folder that takes none fails the feed after the whole run, though the feed
// file in it may be written.
void CheckFeedFile(const std::string& path) {
  CheckWritableFile("--feed", path);
  if (const std::optional<std::string> refusal = NewFileRefusal(path)) {
    throw FileRefusal("write", "--feed", path, *refusal);
  }
}

}  // namespace

void CheckRunFiles(const CliOptions& options) {
  if (options.cacert_path) CheckCertificateFile(*options.cacert_path);
  if (options.save_page_path) CheckWritableFile("--save-page", *options.save_page_path);
  if (options.failed_path) CheckWritableFile("--failed", *options.failed_path);
  if (options.feed_path) CheckFeedFile(*options.feed_path);
  // A store that cannot be written is still read and its run goes on; only
  // where it cannot be at all is refused. A database has no folder.
  if (options.store_path && !options.list && !IsPostgresqlStoreName(*options.store_path)) {
    CheckFolderOf("--store", *options.store_path);
  }
  if (options.output_path) {
    CheckWritableFile("--output", *options.output_path);
    if (options.start_at_utf8) OutputFileContinuation(*options.output_path, options.format);
  }
}

}  // namespace jichuan
