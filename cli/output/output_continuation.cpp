/*
 * Finds where a later run may go on writing in an output, by one pass over its bytes. Reading only
 * moves counters and flags, so the pieces may break anywhere, even inside a CR LF or an escape;
 * the cut is worked out afterwards from the recorded ends.
 */
#include "cli/output/output_continuation.h"

namespace jichuan {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

void OutputEndFinder::Read(std::string_view piece) {
  for (const char c : piece) {
    ++size_;
    switch (format_) {
      case OutputFormat::kCsv:
        // A doubled quote inside a field flips the state twice and so leaves it as it was.
        if (c == '"') in_quotes_ = !in_quotes_;
        if (c == '\n' && before_ == '\r' && !in_quotes_) last_row_end_ = size_;
        before_ = c;
        break;
      case OutputFormat::kJson:
        ReadJson(c);
        break;
      case OutputFormat::kTsv:
      case OutputFormat::kJsonLines:
      default:
        if (c == '\n') last_row_end_ = size_;
        break;
    }
  }
}

// Between rows only blanks, one comma after a row, and the closing stand;
// inside a row the braces count outside its strings.
void OutputEndFinder::ReadJson(char c) {
  if (invalid_) return;
  if (depth_ > 0) {
    if (in_string_) {
      if (escaped_) {
        escaped_ = false;
      } else if (c == '\\') {
        escaped_ = true;
      } else if (c == '"') {
        in_string_ = false;
      }
    } else if (c == '"') {
      in_string_ = true;
    } else if (c == '{') {
      ++depth_;
    } else if (c == '}' && --depth_ == 0) {
      last_row_end_ = size_;
    }
    return;
  }
  if (IsBlank(c)) return;
  if (closed_) {
    invalid_ = true;
  } else if (opening_end_ == 0) {
    if (c == '[') {
      opening_end_ = size_;
    } else {
      invalid_ = true;
    }
  } else if (c == '{' && (last_row_end_ == 0 || comma_waiting_)) {
    // Reached by the first row without a comma, and by later ones only after one.
    depth_ = 1;
    comma_waiting_ = false;
  } else if (c == ',' && last_row_end_ > 0 && !comma_waiting_) {
    comma_waiting_ = true;
  } else if (c == ']' && !comma_waiting_) {
    closed_ = true;
  } else {
    invalid_ = true;
  }
}

std::optional<OutputContinuation> OutputEndFinder::Continuation() const {
  // Has to come before the JSON test below, which would refuse an empty output for having no
  // opening.
  if (size_ == 0) return OutputContinuation{};
  if (format_ != OutputFormat::kJson) {
    const PriorOutput prior = last_row_end_ > 0 ? PriorOutput::kRows : PriorOutput::kNothing;
    return OutputContinuation{static_cast<size_t>(size_ - last_row_end_), prior,
                              last_row_end_ < size_};
  }
  if (invalid_ || opening_end_ == 0) return std::nullopt;
  // In "[{}, {" the last whole row ends at byte 3 of 6, so 3 bytes are cut, and the brace still
  // open makes them a cut row.
  const PriorOutput prior = last_row_end_ > 0 ? PriorOutput::kRows : PriorOutput::kOpening;
  // Outside a row only blanks, a comma or the closing can follow it.
  return OutputContinuation{static_cast<size_t>(size_ - GoOnAt()), prior, depth_ > 0};
}

std::optional<OutputContinuation> ContinueOutput(std::string_view text, OutputFormat format) {
  OutputEndFinder finder(format);
  finder.Read(text);
  return finder.Continuation();
}

}  // namespace jichuan
