// The URL and title rule is written twice, and both must change together: the
// forward pass of ParseResultBlock (ExtractUrl, StripTags) answers a lone
// block, the backward pass of NestedBlocks answers blocks that share one
// "</h3>". Routing lone blocks through the backward pass too costs each a table
// of its tag cuts, and a lone block of many tags then grows faster than its
// length (page_scan_benchmark's Hostile/ManyTags). The page_scan_fuzzer and
// page_scan_test's Differential cases hold both passes to the step-by-step
// reference scan.
#include "search/page_scan.h"

#include <algorithm>
#include <string>
#include <vector>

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

// The first occurrence of `needle` in text[from, limit) that does not start on
// a trail byte, where the byte before `from` is not a lead byte. The needle
// starts with a byte that is never a lead byte, so each rejected occurrence
// stops the backward walk of the next one: the walks never overlap.
size_t FindCharacterStart(std::string_view text, std::string_view needle, size_t from,
                          size_t limit) {
  const std::string_view window = text.substr(0, limit);
  for (size_t at = FindFrom(window, needle, from); at != kNone;
       at = FindFrom(window, needle, at + 1)) {
    if (!IsTrailByteAtOffset(window, at, from)) return at;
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

// Passes rows on until what they cost would pass the bound.
class BoundedRows : public ResultRows {
 public:
  BoundedRows(ResultRows& rows, int64_t bound) : rows_(rows), bound_(bound) {}

  void AppendRow(const ByteText& title, const ByteText& url) override {
    const int64_t held = held_ + RowMemoryCost(title, url);
    if (held > bound_) throw OutOfMemoryFailure();
    rows_.AppendRow(title, url);
    held_ = held;
  }

 private:
  ResultRows& rows_;
  int64_t bound_;
  int64_t held_ = 0;
};

// The first occurrence of a needle at or after a position, for positions that
// only grow: the text is searched again only once the positions pass the last
// answer, so the whole page is searched once.
class NextOccurrence {
 public:
  NextOccurrence(std::string_view text, std::string_view needle) : text_(text), needle_(needle) {}

  size_t AtOrAfter(size_t position) {
    if (!searched_ || (found_ != kNone && found_ < position)) {
      found_ = FindFrom(text_, needle_, position);
      searched_ = true;
    }
    return found_;
  }

 private:
  std::string_view text_;
  std::string_view needle_;
  size_t found_ = kNone;
  bool searched_ = false;
};

// Blocks that end at the same "</h3>" and whose searches stop at the same
// place (that "</h3>", or the first zero byte after the first block's start).
struct BlockGroup {
  std::vector<uint32_t> starts;
  uint32_t end = 0;
  uint32_t limit = 0;
};

// The rows of a group of nested blocks, each found in time proportional to its
// own length, however many blocks share the bytes. Within the group a
// position's trail-byte status is the same in every block that holds it (each
// block begins with "<", not a lead byte), so every search is answered once
// for the whole group in one backward pass:
// - a block's URL comes from the first " href" after its start and the two
//   quotes after that " href";
// - a block's title begins with the cut from its "<h3 " through the first ">"
//   after it; the stripping then goes on from the byte after that ">", and
//   from there on depends only on that position. Each such position is a
//   `TagCut`: the bytes kept up to the next "<", and the position after the ">"
//   that closes that "<" (the next `TagCut`), or the end of the stripping.
class NestedBlocks {
 public:
  NestedBlocks(std::string_view text, const BlockGroup& group);
  void AppendRows(ResultRows& rows) const;

 private:
  static constexpr uint32_t kNoCut = UINT32_MAX;
  static constexpr uint32_t kNoPosition = UINT32_MAX;

  struct TagCut {
    uint32_t position;  // just after a ">"
    uint32_t kept;      // bytes kept from `position` on, up to the next "<"
    uint32_t next;      // the cut after the ">" closing that "<"; kNoCut: the
                        // stripping ends, and all from `position` on stays
    uint32_t skip;      // the first cut from here on that keeps a byte or ends
  };
  struct BlockPlan {
    uint32_t url_begin;
    uint32_t url_end;
    uint32_t title_cut;  // kNoCut: no ">" follows the "<h3 ", the title is the block
  };

  bool IsTrail(uint32_t position) const {
    return IsTrailByteAtOffset(text_, position, group_.starts.front());
  }
  bool IsLinkAttribute(uint32_t position) const {
    return position + kLinkAttribute.size() <= group_.limit &&
           text_.substr(position, kLinkAttribute.size()) == kLinkAttribute;
  }
  void AddCut(uint32_t position, uint32_t next_open, uint32_t cut_after_next_open);
  BlockPlan PlanBlock(uint32_t start) const;
  ByteText Title(uint32_t start, uint32_t cut) const;

  std::string_view text_;
  const BlockGroup& group_;
  std::vector<TagCut> cuts_;
  std::vector<BlockPlan> plans_;
  // The first of each at or after the position the backward pass stands at.
  uint32_t next_cut_ = kNoCut;
  uint32_t link_ = kNoPosition;
  uint32_t link_open_quote_ = kNoPosition;
  uint32_t link_close_quote_ = kNoPosition;
};

NestedBlocks::NestedBlocks(std::string_view text, const BlockGroup& group)
    : text_(text), group_(group), plans_(group.starts.size()) {
  const uint32_t first = group.starts.front();
  size_t block = group.starts.size();
  uint32_t next_open = kNoPosition;
  uint32_t cut_after_next_open = kNoCut;
  uint32_t next_quote = kNoPosition;
  uint32_t quote_after_next_quote = kNoPosition;
  for (uint32_t at = group.limit; at-- > first;) {
    const char byte = text[at];
    if (byte == '>' && !IsTrail(at)) {
      AddCut(at + 1, next_open, cut_after_next_open);
    } else if (byte == '<') {
      if (!IsTrail(at)) {
        next_open = at;
        cut_after_next_open = next_cut_;
      }
      if (block > 0 && group.starts[block - 1] == at) {
        --block;
        plans_[block] = PlanBlock(at);
      }
    } else if (byte == '"' && !IsTrail(at)) {
      quote_after_next_quote = next_quote;
      next_quote = at;
    } else if (byte == ' ' && IsLinkAttribute(at) && !IsTrail(at)) {
      link_ = at;
      link_open_quote_ = next_quote;
      link_close_quote_ = quote_after_next_quote;
    }
  }
}

void NestedBlocks::AddCut(uint32_t position, uint32_t next_open, uint32_t cut_after_next_open) {
  const uint32_t self = static_cast<uint32_t>(cuts_.size());
  if (next_open == kNoPosition || cut_after_next_open == kNoCut) {
    cuts_.push_back({position, 0, kNoCut, self});
  } else {
    const uint32_t kept = next_open - position;
    const uint32_t skip = kept > 0 ? self : cuts_[cut_after_next_open].skip;
    cuts_.push_back({position, kept, cut_after_next_open, skip});
  }
  next_cut_ = self;
}

NestedBlocks::BlockPlan NestedBlocks::PlanBlock(uint32_t start) const {
  const uint32_t end = group_.end;
  if (link_ == kNoPosition) return {start, end, next_cut_};
  if (link_open_quote_ == kNoPosition) return {link_ + 1, end, next_cut_};
  if (link_close_quote_ == kNoPosition) return {link_open_quote_ + 1, end, next_cut_};
  return {link_open_quote_ + 1, link_close_quote_, next_cut_};
}

ByteText NestedBlocks::Title(uint32_t start, uint32_t cut) const {
  if (cut == kNoCut) return ByteText(text_.substr(start, group_.end - start));
  std::string title;
  for (const TagCut* at = &cuts_[cuts_[cut].skip];; at = &cuts_[cuts_[at->next].skip]) {
    if (at->next == kNoCut) {
      title.append(text_.substr(at->position, group_.end - at->position));
      return ByteText(std::move(title));
    }
    title.append(text_.substr(at->position, at->kept));
  }
}

void NestedBlocks::AppendRows(ResultRows& rows) const {
  for (size_t block = 0; block < plans_.size(); ++block) {
    const BlockPlan& plan = plans_[block];
    const ByteText url(text_.substr(plan.url_begin, plan.url_end - plan.url_begin));
    rows.AppendRow(Title(group_.starts[block], plan.title_cut), url);
  }
}

// Appends the rows of a group's blocks and empties it.
void FlushGroup(std::string_view text, BlockGroup& group, ResultRows& rows) {
  if (group.starts.size() == 1) {
    const uint32_t start = group.starts.front();
    ParseResultBlock(text.substr(start, group.end - start), rows);
  } else if (group.starts.size() > 1) {
    NestedBlocks(text, group).AppendRows(rows);
  }
  group.starts.clear();
}

}  // namespace

bool ParseResultBlock(std::string_view block, ResultRows& rows) {
  const size_t limit = std::min(block.find('\0'), block.size());
  const ByteText url = ExtractUrl(block, limit);
  rows.AppendRow(StripTags(block, limit), url);
  return true;
}

void ScanGbkPage(const ByteText& page, ResultRows& rows, int64_t row_memory_bound) {
  BoundedRows bounded(rows, row_memory_bound);
  const std::string_view text = page.View();
  NextOccurrence block_end(text, kBlockEnd);
  NextOccurrence zero_byte(text, std::string_view("\0", 1));
  BlockGroup group;
  for (size_t start = FindFrom(text, kBlockStart, 0); start != kNone;
       start = FindFrom(text, kBlockStart, start + 1)) {
    const size_t end = block_end.AtOrAfter(start);
    if (end == kNone) {  // so is every later one's
      FlushGroup(text, group, bounded);
      ParseResultBlock(std::string_view(), bounded);
      continue;
    }
    const auto limit = static_cast<uint32_t>(std::min(end, zero_byte.AtOrAfter(start)));
    if (!group.starts.empty() && (group.end != end || group.limit != limit)) {
      FlushGroup(text, group, bounded);
    }
    group.end = static_cast<uint32_t>(end);
    group.limit = limit;
    group.starts.push_back(static_cast<uint32_t>(start));
  }
  FlushGroup(text, group, bounded);
}

}  // namespace jichuan
