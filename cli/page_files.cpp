#include "cli/page_files.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#ifdef __linux__
#include <sys/mman.h>
#endif

#include "cli/command_line_failure.h"

namespace jichuan {

namespace {

[[noreturn]] void Fail(std::string_view doing, const std::string& path) {
  int error = errno;
  std::string message = "jichuan-search: cannot " + std::string(doing) + " " + path;
  if (error != 0) message += ": " + std::string(std::strerror(error));
  throw CommandLineFailure(std::move(message));
}

// Asks for huge pages for the part of [data, data + size) that can have them,
// before it is first touched: a page buffer of megabytes faulted in 4 KiB at a
// time costs more than reading the page into it.
void AdviseHugePages([[maybe_unused]] char* data, [[maybe_unused]] size_t size) {
#ifdef __linux__
  constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kHugePage - 1) & ~(kHugePage - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) & ~(kHugePage - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

// Makes `bytes` `size` bytes long in a buffer of its own, keeping what it
// holds; the bytes added are zero.
void GrowPageBuffer(std::string& bytes, size_t size) {
  std::string grown;
  grown.reserve(size);
  AdviseHugePages(grown.data(), size);
  grown.append(bytes);
  grown.resize(size);
  bytes.swap(grown);
}

// All of `in`, read straight into one buffer of `expected_size` bytes; a
// longer stream doubles the buffer as often as it needs.
std::string ReadAll(std::istream& in, size_t expected_size) {
  constexpr size_t kFirstBlock = size_t{1} << 16;
  std::string bytes;
  GrowPageBuffer(bytes, expected_size > 0 ? expected_size : kFirstBlock);
  size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) {
      if (in.peek() == std::char_traits<char>::eof()) break;
      GrowPageBuffer(bytes, bytes.size() * 2);
    }
    in.read(bytes.data() + filled, static_cast<std::streamsize>(bytes.size() - filled));
    filled += static_cast<size_t>(in.gcount());
    if (!in) break;  // the end, or a failure the caller looks at
  }
  bytes.resize(filled);
  return bytes;
}

// The size of the file at `path`, or 0 when it has none to tell (a pipe).
size_t FileSize(const std::string& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  return error ? 0 : static_cast<size_t>(size);
}

}  // namespace

ByteText ReadPageBody(const std::string& path, std::istream& standard_input) {
  errno = 0;
  if (path == "-") {
    std::string bytes = ReadAll(standard_input, 0);
    if (standard_input.bad()) Fail("read the page from", "standard input");
    return ByteText(std::move(bytes));
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) Fail("open the page", path);
  std::string bytes = ReadAll(file, FileSize(path));
  if (file.bad()) Fail("read the page", path);
  return ByteText(std::move(bytes));
}

void WritePageBody(const std::string& path, const ByteText& body) {
  errno = 0;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) Fail("create", path);
  file.write(body.View().data(), static_cast<std::streamsize>(body.View().size()));
  file.close();
  if (!file) Fail("write the page to", path);
}

FetchPageFunction SavingPageTo(std::string path, FetchPageFunction fetch) {
  return [path = std::move(path), fetch = std::move(fetch)](const ByteText& address) {
    ByteText body = fetch(address);
    WritePageBody(path, body);
    return body;
  };
}

}  // namespace jichuan
