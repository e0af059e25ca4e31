// Where jichuan-search's rows go: standard output, or the --output file,
// which a resumed run (--start-at) continues rather than replaces.
#pragma once

#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/cli_options.h"
#include "cli/row_writer.h"

namespace jichuan {

// How the file at `path` (UTF-8 name), which an earlier run wrote in
// `format`, is continued (ContinueOutput of its last bytes); a missing file
// is continued as an empty one. Reads the file and changes nothing. Throws
// RefusedInputFailure when its end is not one the format can go on from:
//   "jichuan-search: cannot continue the --output file out.json: it does not
//    end with a JSON array's closing \"]\"."
OutputContinuation OutputFileContinuation(const std::string& path, OutputFormat format);

class RowOutput {
 public:
  // The rows go to `standard_output` (read as GBK by a console when they are
  // GBK, ShowGbkOnConsole), or with options.output_path to that file: made
  // or replaced, or with options.start_at_utf8 continued
  // (OutputFileContinuation: its closing is taken off, the rest kept).
  // Throws RefusedInputFailure as OutputFileContinuation does, and
  // CommandLineFailure when the file cannot be opened or cut.
  RowOutput(const CliOptions& options, std::ostream& standard_output);

  // What the file already held, for the run's RowStreamWriter; kNothing for
  // standard output and a replaced file.
  PriorOutput Prior() const { return prior_; }

  // Writes `text` and flushes it, so it is kept whatever ends the process
  // later. Throws CommandLineFailure naming where, when it cannot.
  void Write(std::string_view text);

 private:
  std::optional<std::string> path_;
  std::ofstream file_;
  std::ostream* stream_;
  PriorOutput prior_ = PriorOutput::kNothing;
};

}  // namespace jichuan
