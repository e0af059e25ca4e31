/*
 * Sends row text to standard output or to a file, and prepares a file that a resumed run
 * continues. The constructor settles the destination once: it finds where the last whole row ends,
 * cuts off what follows, and only then opens the file for appending. Write then uses the chosen
 * stream without asking which it is.
 */
#include "cli/output/row_output.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "cli/command_line_failure.h"
#include "cli/program_streams.h"
#include "search/file_name.h"
#include "search/system_error_text.h"

namespace jichuan {
namespace {

namespace fs = std::filesystem;

// The file is read in pieces of this size.
constexpr size_t kPieceBytes = 1 << 16;

// The continuation of the file at `path`, read whole; a missing file is an
// empty one.
std::optional<OutputContinuation> FileContinuation(const std::string& path, OutputFormat format) {
  OutputEndFinder finder(format);
  std::error_code missing;
  if (!fs::exists(PathFromUtf8Name(path), missing)) return finder.Continuation();
  errno = 0;
  std::ifstream in(PathFromUtf8Name(path), std::ios::binary);
  std::string piece(kPieceBytes, '\0');
  while (in) {
    in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    // The last read usually comes up short and sets the fail bit, yet its bytes count, so gcount()
    // bounds the piece: 70000 bytes arrive as 65536 and then 4464.
    finder.Read(std::string_view(piece).substr(0, static_cast<size_t>(in.gcount())));
  }
  // A file that never opened skips the loop without reaching its end, so it fails here as well.
  if (!in.eof()) throw FileFailure("read the --output file", path);
  return finder.Continuation();
}

}  // namespace

OutputContinuation OutputFileContinuation(const std::string& path, OutputFormat format) {
  const std::optional<OutputContinuation> continuation = FileContinuation(path, format);
  if (!continuation) {
    throw RefusedInputFailure("jichuan-search: cannot continue the --output file " + path +
                              ": it is no JSON array of rows as jichuan-search writes.");
  }
  return *continuation;
}

RowOutput::RowOutput(const CliOptions& options, std::ostream& standard_output)
    : path_(options.output_path), stream_(&standard_output) {
  if (!path_) {
    terminal_ = ShowsOnATerminal(standard_output);
    // Asks for the encoding really written, since JSON stays UTF-8 even when GBK was asked for.
    if (WrittenEncoding(options.format, options.encoding) == OutputEncoding::kGbk) {
      ShowGbkOnConsole(standard_output);
    }
    return;
  }
  const fs::path file = PathFromUtf8Name(*path_);
  std::ios::openmode mode = std::ios::binary | std::ios::trunc;
  if (options.start_at_utf8) {
    const OutputContinuation continuation = OutputFileContinuation(*path_, options.format);
    if (continuation.cut > 0) {
      std::error_code error;
      const std::uintmax_t size = fs::file_size(file, error);
      // The cut counts bytes from the end: 1000 bytes with a cut of 3 leaves 997. Without a known
      // size nothing is resized.
      if (!error) fs::resize_file(file, size - continuation.cut, error);
      if (error) {
        throw CommandLineFailure("jichuan-search: cannot cut the closing off the --output file " +
                                 *path_ + ": " + SystemErrorText(error));
      }
    }
    prior_ = continuation.prior;
    if (continuation.row_cut) {
      cut_note_ = "jichuan-search: the --output file " + *path_ +
                  " ended inside a row; it was cut back to its last whole row.";
    }
    mode = std::ios::binary | std::ios::app;
  }
  errno = 0;
  file_.open(file, mode);
  if (!file_) throw FileFailure("write the rows to", *path_);
  // Points at this object's own member, so it holds only while the object stays in place.
  stream_ = &file_;
}

RowTexts RowOutput::Texts(RowTexts asked) const {
  // Cleaned texts pass unchanged, as their control characters are already dropped.
  return terminal_ && asked == RowTexts::kAsOnThePage ? RowTexts::kShownOnATerminal : asked;
}

void RowOutput::Write(std::string_view text) {
  errno = 0;
  if (WriteAndFlush(*stream_, text)) return;
  if (path_) throw FileFailure("write the rows to", *path_);
  throw FileFailure("write the rows to", "standard output");
}

}  // namespace jichuan
