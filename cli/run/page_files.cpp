#include "cli/run/page_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "cli/command_line_failure.h"
#include "cli/program_streams.h"
#include "search/file_name.h"

namespace jichuan {

namespace {

#ifdef __linux__
constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
// MADV_COLLAPSE, which the C library's headers may not name yet.
constexpr int kMadviseCollapse = 25;

uintptr_t RoundDown(uintptr_t address, uintptr_t unit) { return address & ~(unit - 1); }
uintptr_t RoundUp(uintptr_t address, uintptr_t unit) { return (address + unit - 1) & ~(unit - 1); }
#endif

// The capacity to give a buffer for `size` bytes. On Linux a buffer of a
// large page is rounded so that the allocator, which maps a buffer this
// large on its own, asks the system for whole huge pages, and Linux places
// such a mapping on a huge-page boundary: a fresh huge page costs the system
// about as much as a few dozen small ones, so a page of 2 MiB then costs one
// fresh page rather than hundreds. A small page keeps its small pages.
size_t BufferCapacity(size_t size) {
#ifdef __linux__
  // The allocator's own header before the buffer.
  constexpr size_t kAllocatorAllowance = 64;
  if (size < kHugePage / 8) return size;
  return RoundUp(size + kAllocatorAllowance, kHugePage) - kAllocatorAllowance;
#else
  return size;
#endif
}

// Readies the fresh buffer [data, data + capacity), of which the first
// `size` bytes are about to be written: huge pages for every huge page the
// buffer's pages span whole, and the pages of the first `size` bytes mapped
// in one call. Faulting in a fresh buffer page by page costs more than
// reading the page into it. Where the system knows neither request the
// buffer simply faults in as it is used.
void PrepareFreshMemory([[maybe_unused]] char* data, [[maybe_unused]] size_t size,
                        [[maybe_unused]] size_t capacity) {
#ifdef __linux__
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
#endif
}

// Makes `bytes` `size` bytes long in a buffer of its own, keeping what it
// holds; the bytes added are zero.
void GrowPageBuffer(std::string& bytes, size_t size) {
  std::string grown;
  grown.reserve(BufferCapacity(size));
  PrepareFreshMemory(grown.data(), size, grown.capacity());
  grown.append(bytes);
  grown.resize(size);
  bytes.swap(grown);
}

// Everything `read_some` gives, read straight into one buffer with room for
// `expected_size` bytes and one more, so that the end shows without a second
// buffer; a longer stream doubles the buffer as often as it needs.
// `read_some(to, most)` gives how many bytes it put at `to`, 0 at the end.
template <typename ReadSome>
std::string ReadAll(size_t expected_size, ReadSome read_some) {
  constexpr size_t kFirstBlock = size_t{1} << 16;
  std::string bytes;
  GrowPageBuffer(bytes, expected_size > 0 ? expected_size + 1 : kFirstBlock);
  size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) GrowPageBuffer(bytes, bytes.size() * 2);
    const size_t got = read_some(bytes.data() + filled, bytes.size() - filled);
    if (got == 0) break;
    filled += got;
  }
  bytes.resize(filled);
  return bytes;
}

// The size of the file at `path`, or 0 when it has none to tell (a pipe).
size_t FileSize(const std::string& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(PathFromUtf8Name(path), error);
  return error ? 0 : static_cast<size_t>(size);
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

ByteText ReadPageBody(const std::string& path, std::istream& standard_input) {
  errno = 0;
  if (path == "-") {
    std::string bytes = ReadAll(0, [&](char* to, size_t most) {
      standard_input.read(to, static_cast<std::streamsize>(most));
      return static_cast<size_t>(standard_input.gcount());
    });
    if (standard_input.bad()) throw FileFailure("read the page from", "standard input");
    return ByteText(std::move(bytes));
  }
  // A C stream without a buffer of its own reads straight into the page's.
  const std::unique_ptr<std::FILE, FileCloser> file(OpenUtf8File(path, "rb"));
  if (!file) throw FileFailure("open the page", path);
  std::setvbuf(file.get(), nullptr, _IONBF, 0);
  std::string bytes = ReadAll(
      FileSize(path), [&](char* to, size_t most) { return std::fread(to, 1, most, file.get()); });
  if (std::ferror(file.get())) throw FileFailure("read the page", path);
  return ByteText(std::move(bytes));
}

void WritePageBody(const std::string& path, const ByteText& body) {
  errno = 0;
  std::ofstream file(PathFromUtf8Name(path), std::ios::binary | std::ios::trunc);
  if (!file) throw FileFailure("create", path);
  file.write(body.View().data(), static_cast<std::streamsize>(body.View().size()));
  file.close();
  if (!file) throw FileFailure("write the page to", path);
}

FetchPageFunction SavingPageTo(std::string path, FetchPageFunction fetch) {
  return [path = std::move(path), fetch = std::move(fetch)](const ByteText& address) {
    ByteText body = fetch(address);
    WritePageBody(path, body);
    return body;
  };
}

}  // namespace jichuan
