#include "search/page_scan.h"

#include <algorithm>
#include <string>

#include "search/failure.h"

namespace jichuan {
namespace {

constexpr size_t kNone = std::string_view::npos;
constexpr std::string_view kBlockStart = "<h3 ";
constexpr std::string_view kBlockEnd = "</h3>";
constexpr std::string_view kLinkAttribute = " href";
constexpr std::string_view kQuote = "\"";
constexpr std::string_view kTagOpen = "<";
constexpr std::string_view kTagClose = ">";

// Offset of the first byte-exact occurrence of `needle` in text[from, end).
size_t FindFrom(std::string_view text, std::string_view needle, size_t from) {
  return from >= text.size() ? kNone : text.find(needle, from);
}

// Is `pos` a trail byte? Walks back over the lead bytes before it, no further
// than `floor`, where the byte before `floor` is not a lead byte.
bool IsTrailByteAfter(std::string_view text, size_t pos, size_t floor) {
  const LeadByteSet& leads = LeadByteSet::Gbk();
  size_t start = pos;
  while (start > floor && leads.Contains(static_cast<unsigned char>(text[start - 1]))) --start;
  return ((pos - start) & 1) != 0;
}

// The first occurrence of `needle` in text[from, limit) that does not start on
// a trail byte, where the byte before `from` is not a lead byte. The needle
// starts with a byte that is never a lead byte, so each rejected occurrence
// stops the backward walk of the next one: the walks never overlap.
size_t FindCharacterStart(std::string_view text, std::string_view needle, size_t from,
                          size_t limit) {
  const std::string_view window = text.substr(0, limit);
  for (size_t at = FindFrom(window, needle, from); at != kNone;
       at = FindFrom(window, needle, at + 1)) {
    if (!IsTrailByteAfter(window, at, from)) return at;
  }
  return kNone;
}

ByteText ExtractUrl(std::string_view block, size_t limit) {
  const size_t attribute = FindCharacterStart(block, kLinkAttribute, 0, limit);
  if (attribute == kNone) return ByteText(block);
  const size_t name = attribute + 1;  // "href", after the space
  const size_t open = FindCharacterStart(block, kQuote, name, limit);
  if (open == kNone) return ByteText(block.substr(name));
  const size_t value = open + 1;
  const size_t close = FindCharacterStart(block, kQuote, value, limit);
  if (close == kNone) return ByteText(block.substr(value));
  return ByteText(block.substr(value, close - value));
}

// One pass from the front. A cut always runs from a "<" that starts a
// character (so an even run of lead bytes stands before it) through a ">" (not
// a lead byte), so the bytes after a cut keep the trail-byte status they have
// in the block: every "<" and ">" can be judged in the block itself.
ByteText StripTags(std::string_view block, size_t limit) {
  std::string kept;
  kept.reserve(block.size());
  size_t rest = 0;
  for (size_t open = FindCharacterStart(block, kTagOpen, 0, limit); open != kNone;
       open = FindCharacterStart(block, kTagOpen, rest, limit)) {
    const size_t close = FindCharacterStart(block, kTagClose, open + 1, limit);
    if (close == kNone) break;  // no ">" after the first "<": the rest stays
    kept.append(block.substr(rest, open - rest));
    rest = close + 1;
  }
  kept.append(block.substr(rest));
  return ByteText(std::move(kept));
}

// Passes rows on until their text would pass the bound.
class BoundedRows : public ResultRows {
 public:
  BoundedRows(ResultRows& rows, int64_t bound) : rows_(rows), bound_(bound) {}

  void AppendRow(const ByteText& title, const ByteText& url) override {
    const int64_t held = held_ + title.Length() + url.Length();
    if (held > bound_) throw OutOfMemoryFailure();
    rows_.AppendRow(title, url);
    held_ = held;
  }

 private:
  ResultRows& rows_;
  int64_t bound_;
  int64_t held_ = 0;
};

}  // namespace

bool ParseResultBlock(std::string_view block, ResultRows& rows) {
  const size_t limit = std::min(block.find('\0'), block.size());
  const ByteText url = ExtractUrl(block, limit);
  rows.AppendRow(StripTags(block, limit), url);
  return true;
}

void ScanResultPage(const ByteText& page, ResultRows& rows, int64_t row_text_bound) {
  BoundedRows bounded(rows, row_text_bound);
  const std::string_view text = page.View();
  // The first "</h3>" at or after the current "<h3 ", found again only once the
  // blocks have moved past it, so a page of unclosed blocks is searched once.
  size_t end = kNone;
  bool end_searched = false;
  for (size_t start = FindFrom(text, kBlockStart, 0); start != kNone;
       start = FindFrom(text, kBlockStart, start + 1)) {
    if (!end_searched || (end != kNone && end < start)) {
      end = FindFrom(text, kBlockEnd, start);
      end_searched = true;
    }
    const std::string_view block =
        end == kNone ? std::string_view() : text.substr(start, end - start);
    ParseResultBlock(block, bounded);
  }
}

}  // namespace jichuan
