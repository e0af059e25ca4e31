// A ByteSource over bytes held in memory, handed out in pieces of sizes the
// caller chooses: for reading replies without a socket, split every way a
// network could split them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "fetch/reply_reader.h"

namespace jichuan {

class MemoryByteSource : public ByteSource {
 public:
  // Read n gives at most piece_sizes[n % piece_sizes.size()] bytes (fewer
  // when the reader asks for fewer or the bytes run out); then the end, as a
  // peer's close. No sizes, or a size of 0, hands out one byte at a time:
  // {} and {1} split alike, {3, 1} gives pieces of 3, 1, 3, 1, ...
  explicit MemoryByteSource(std::string bytes, std::vector<std::size_t> piece_sizes = {})
      : bytes_(std::move(bytes)), piece_sizes_(std::move(piece_sizes)) {}

  std::size_t ReadSome(char* into, std::size_t size) override {
    std::size_t piece = 1;
    if (!piece_sizes_.empty()) {
      piece = std::max<std::size_t>(piece_sizes_[reads_ % piece_sizes_.size()], 1);
    }
    ++reads_;
    const std::size_t count = std::min({size, piece, bytes_.size() - offset_});
    bytes_.copy(into, count, offset_);
    offset_ += count;
    return count;
  }

 private:
  std::string bytes_;
  std::vector<std::size_t> piece_sizes_;
  std::size_t reads_ = 0;
  std::size_t offset_ = 0;
};

}  // namespace jichuan
