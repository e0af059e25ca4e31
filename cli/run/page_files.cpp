#include "cli/run/page_files.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

#include "cli/command_line_failure.h"
#include "cli/program_streams.h"
#include "cli/run/page_memory.h"
#include "search/file_name.h"

namespace jichuan {

namespace {

// Makes `bytes` `size` bytes long in a buffer of its own, keeping what it
// holds; the bytes added are zero.
void GrowPageBuffer(std::string& bytes, size_t size) {
  std::string grown;
  grown.reserve(PageBufferCapacity(size));
  PrepareFreshPageMemory(grown.data(), size, grown.capacity());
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
