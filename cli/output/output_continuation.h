// Where a resumed run (--start-at) goes on in the --output file an earlier
// run wrote: after its last whole row, whatever stopped that run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "cli/output/row_writer.h"

namespace jichuan {

// How to continue an output of `format` that an earlier run wrote, so that
// what a writer given `prior` adds makes one output with it: the bytes to
// take off its end first, and what is left before them.
struct OutputContinuation {
  size_t cut = 0;
  PriorOutput prior = PriorOutput::kNothing;
  // Some of the bytes cut are a row the earlier run did not finish (it was
  // killed, or ended at once on a second Ctrl-C): the run says so.
  bool row_cut = false;
};

// Reads an output from its start, piece by piece as a file is read, and
// finds its continuation: after its last whole row, or after its opening
// when it has none. What follows is cut: JSON's closing "]" with the blanks
// around it, a comma waiting for a row, or a row cut off (row_cut):
// - TSV and JSON Lines: a row ends at its LF.
// - CSV: a record ends at a CR LF outside double quotes (a quoted field may
//   hold line breaks); the header counts as a row, so that no second header
//   is written after it, and a cut header is written again whole.
// - JSON: a row is one {...} object of the array, its end found outside the
//   strings; the array need not be closed.
class OutputEndFinder {
 public:
  explicit OutputEndFinder(OutputFormat format) : format_(format) {}

  // The next bytes of the output.
  void Read(std::string_view piece);

  // The continuation of all read; nullopt when it cannot be an output of the
  // format as jichuan-search writes it (JSON that is no array of objects, or
  // has more after its closing).
  std::optional<OutputContinuation> Continuation() const;

 private:
  void ReadJson(char c);
  // Where rows may go on: the end of the last whole row, or of the opening.
  uint64_t GoOnAt() const { return last_row_end_ > 0 ? last_row_end_ : opening_end_; }

  OutputFormat format_;
  uint64_t size_ = 0;
  uint64_t last_row_end_ = 0;  // 0: no whole row yet
  // CSV
  bool in_quotes_ = false;
  char before_ = '\0';
  // JSON
  bool invalid_ = false;
  uint64_t opening_end_ = 0;  // 0: no "[" yet
  bool in_string_ = false;
  bool escaped_ = false;
  int depth_ = 0;
  bool comma_waiting_ = false;
  bool closed_ = false;
};

// The continuation of the whole output `text` (OutputEndFinder).
//   "title,url\r\n" (CSV)           -> {0, kRows}: no second header
//   "[]\n" (JSON)                   -> {2, kOpening}: "[" stays
//   "[\n  {...}\n]\n" (JSON)        -> {3, kRows}: "...}" stays, the next row
//                                      after a comma
//   "[\n  {...}" (JSON)             -> {0, kRows}: not closed, still whole
//   "[\n  {...},\n  {\"ti" (JSON)   -> {11, kRows, row_cut}
//   "a\tb\nc\td" (TSV)              -> {3, kRows, row_cut}
//   "x" or "[1]" (JSON)             -> nullopt
//   "" (any)                        -> {0, kNothing}
std::optional<OutputContinuation> ContinueOutput(std::string_view text, OutputFormat format);

}  // namespace jichuan
