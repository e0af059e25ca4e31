// The trail-byte test and FindText written out plainly from their contracts
// (search/byte_text.h), for the byte text test and fuzzer to hold the real ones
// against. Positions are 1-based, as in byte text.
#pragma once

#include <cstdint>
#include <string_view>

#include "search/byte_text.h"

namespace jichuan {

// Whether `position` is a trail byte: the lead bytes just before it, counted
// back to the first byte that is not one, are odd in number. False outside the
// text and on a zero byte.
inline bool ModelIsTrail(std::string_view text, int64_t position,
                         const LeadByteSet& leads = LeadByteSet::Gbk()) {
  if (position < 1 || position > static_cast<int64_t>(text.size())) return false;
  if (text[position - 1] == '\0') return false;
  int64_t run = 0;
  for (int64_t at = position - 1; at >= 1; --at, ++run) {
    if (!leads.Contains(static_cast<unsigned char>(text[at - 1]))) break;
  }
  return run % 2 == 1;
}

// The first occurrence of `needle` in `text` that is not on a trail byte, both
// taken up to their first zero byte; 0 when there is none or either is empty.
inline int32_t ModelFindText(std::string_view needle, std::string_view text,
                             const LeadByteSet& leads = LeadByteSet::Gbk()) {
  needle = needle.substr(0, needle.find('\0'));
  text = text.substr(0, text.find('\0'));
  if (needle.empty() || text.empty()) return 0;
  for (size_t at = text.find(needle); at != std::string_view::npos;
       at = text.find(needle, at + 1)) {
    if (!ModelIsTrail(text, static_cast<int64_t>(at) + 1, leads)) {
      return static_cast<int32_t>(at + 1);
    }
  }
  return 0;
}

}  // namespace jichuan
