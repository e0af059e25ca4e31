/*
 * Sends rows either to a stream the caller owns or to a file, and works out how a file left by an
 * earlier run can be taken up again. The constructor settles the target once: to continue a file,
 * it reads the tail, cuts off the closing, then opens for appending. Write then just follows the
 * pointer chosen there.
 */
#include "cli/row_output.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "cli/command_line_failure.h"
#include "cli/program_streams.h"

namespace jichuan {
namespace {

namespace fs = std::filesystem;

// Enough of an output's end to find a closing and what stands before it.
constexpr std::uintmax_t kTailBytes = 4096;

// The last bytes of the file at `path`, or nothing for a missing file.
std::string FileTail(const std::string& path) {
  std::error_code missing;
  const std::uintmax_t size = fs::file_size(PathFromUtf8(path), missing);
  if (missing) return {};
  errno = 0;
  std::ifstream in(PathFromUtf8(path), std::ios::binary);
  // A file of 10000 bytes is read from 5904 on, one of 300 bytes from 0.
  const std::uintmax_t start = size - std::min(size, kTailBytes);
  std::string tail(static_cast<size_t>(size - start), '\0');
  in.seekg(static_cast<std::streamoff>(start));
  in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
  // A file that shrank since its size was taken reads short, and fails here rather than being
  // judged by a partial tail.
  if (!in) throw FileFailure("read the --output file", path);
  return tail;
}

}  // namespace

OutputContinuation OutputFileContinuation(const std::string& path, OutputFormat format) {
  const std::optional<OutputContinuation> continuation = ContinueOutput(FileTail(path), format);
  if (!continuation) {
    throw RefusedInputFailure("jichuan-search: cannot continue the --output file " + path +
                              ": it does not end with a JSON array's closing \"]\".");
  }
  return *continuation;
}

RowOutput::RowOutput(const CliOptions& options, std::ostream& standard_output)
    : path_(options.output_path), stream_(&standard_output) {
  if (!path_) {
    if (WrittenEncoding(options.format, options.encoding) == OutputEncoding::kGbk) {
      ShowGbkOnConsole(standard_output);
    }
    return;
  }
  const fs::path file = PathFromUtf8(*path_);
  std::ios::openmode mode = std::ios::binary | std::ios::trunc;
  if (options.start_at_utf8) {
    // A refusal throws here, before any byte is cut, so the refused file stays as it was.
    const OutputContinuation continuation = OutputFileContinuation(*path_, options.format);
    if (continuation.cut > 0) {
      std::error_code error;
      const std::uintmax_t size = fs::file_size(file, error);
      // Skipped when the size could not be had, so the subtraction never uses a failed result; the
      // one check below covers both calls.
      if (!error) fs::resize_file(file, size - continuation.cut, error);
      if (error) {
        throw CommandLineFailure("jichuan-search: cannot cut the closing off the --output file " +
                                 *path_ + ": " + error.message());
      }
    }
    prior_ = continuation.prior;
    // Appending keeps what the cut left, where trunc would erase the earlier rows.
    mode = std::ios::binary | std::ios::app;
  }
  errno = 0;
  file_.open(file, mode);
  if (!file_) throw FileFailure("write the rows to", *path_);
  stream_ = &file_;
}

void RowOutput::Write(std::string_view text) {
  errno = 0;
  if (WriteAndFlush(*stream_, text)) return;
  if (path_) throw FileFailure("write the rows to", *path_);
  throw CommandLineFailure("jichuan-search: cannot write the rows to standard output");
}

}  // namespace jichuan
