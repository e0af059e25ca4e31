#include "cli/run/page_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace jichuan {
namespace {

constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
// MADV_COLLAPSE, which the C library's headers may not name yet.
constexpr int kMadviseCollapse = 25;

uintptr_t RoundDown(uintptr_t address, uintptr_t unit) { return address & ~(unit - 1); }
uintptr_t RoundUp(uintptr_t address, uintptr_t unit) { return (address + unit - 1) & ~(unit - 1); }

}  // namespace

// Rounded so that the allocator, which maps a buffer this large on its own,
// asks the system for whole huge pages, and Linux places such a mapping on a
// huge-page boundary: a fresh huge page costs about as much as a few dozen
// small ones, so a page of 2 MiB costs one fresh page rather than hundreds.
size_t PageBufferCapacity(size_t size) {
  // The allocator's own header before the buffer.
  constexpr size_t kAllocatorAllowance = 64;
  if (size < kHugePage / 8) return size;
  return RoundUp(size + kAllocatorAllowance, kHugePage) - kAllocatorAllowance;
}

// Huge pages for every huge page the buffer's pages span whole, and the pages
// of the first `size` bytes mapped in one call: faulting in a fresh buffer
// page by page costs more than reading the page into it.
void PrepareFreshPageMemory(char* data, size_t size, size_t capacity) {
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<uintptr_t>(data);
  const auto advise = [](uintptr_t begin, uintptr_t end, int advice) {
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, advice);
  };
  // The buffer's own pages, whose start the allocator's header may share.
  const uintptr_t pages_begin = RoundDown(start, page);
  const uintptr_t pages_end = RoundUp(start + capacity, page);
  const uintptr_t huge_begin = RoundUp(pages_begin, kHugePage);
  const uintptr_t huge_end = RoundDown(pages_end, kHugePage);
  advise(huge_begin, huge_end, MADV_HUGEPAGE);
  // The allocator wrote its header into the first page already, which keeps
  // a later fault in that huge page to one small page; collapsing it makes
  // it one huge page (Linux 6.1 and later; elsewhere the advice fails).
  advise(huge_begin, std::min(huge_end, huge_begin + kHugePage), kMadviseCollapse);
#ifdef MADV_POPULATE_WRITE
  advise(RoundUp(start, page), RoundDown(start + size, page), MADV_POPULATE_WRITE);
#endif
}

}  // namespace jichuan
