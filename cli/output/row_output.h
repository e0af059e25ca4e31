// Where jichuan-search's rows go: standard output, or the --output file,
// which a resumed run (--start-at) continues rather than replaces.
#pragma once

#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/cli_options.h"
#include "cli/output/output_continuation.h"
#include "cli/output/row_writer.h"

namespace jichuan {

// How the file at `path` (UTF-8 name), which an earlier run wrote in
// `format`, is continued (OutputEndFinder over the whole file): after its
// last whole row, even when that run was killed inside a row or before
// JSON's closing. A missing file is continued as an empty one. Reads the file
// and changes nothing. Throws RefusedInputFailure when it is no output of
// the format:
//   "jichuan-search: cannot continue the --output file out.json: it is no
//    JSON array of rows as jichuan-search writes."
OutputContinuation OutputFileContinuation(const std::string& path, OutputFormat format);

class RowOutput {
 public:
  // The rows go to `standard_output` (read as GBK by a console when they are
  // GBK, ShowGbkOnConsole), or with options.output_path to that file: made
  // or replaced, or with options.start_at_utf8 continued
  // (OutputFileContinuation: what follows its last whole row is cut off, the
  // rest kept).
  // Throws RefusedInputFailure as OutputFileContinuation does, and
  // CommandLineFailure when the file cannot be opened or cut.
  RowOutput(const CliOptions& options, std::ostream& standard_output);

  // What the file already held, for the run's RowStreamWriter; kNothing for
  // standard output and a replaced file.
  PriorOutput Prior() const { return prior_; }

  // How the rows' texts are written here when `asked` for: as asked, but
  // rows as on the page shown for a terminal (RowTexts::kShownOnATerminal)
  // when they go to standard output and that shows on one
  // (ShowsOnATerminal).
  RowTexts Texts(RowTexts asked) const;

  // The line to say on standard error when the continued file ended inside
  // a row, which was cut off: "jichuan-search: the --output file out.tsv
  // ended inside a row; it was cut back to its last whole row."
  const std::optional<std::string>& CutNote() const { return cut_note_; }

  // Writes `text` and flushes it, so it is kept whatever ends the process
  // later. Throws CommandLineFailure naming where, with the system's reason,
  // when it cannot: "jichuan-search: cannot write the rows to standard
  // output: No space left on device".
  void Write(std::string_view text);

 private:
  std::optional<std::string> path_;
  std::ofstream file_;
  std::ostream* stream_;
  bool terminal_ = false;
  std::optional<std::string> cut_note_;
  PriorOutput prior_ = PriorOutput::kNothing;
};

}  // namespace jichuan
