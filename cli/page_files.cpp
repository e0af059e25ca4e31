#include "cli/page_files.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "cli/command_line_failure.h"

namespace jichuan {

namespace {

[[noreturn]] void Fail(std::string_view doing, const std::string& path) {
  int error = errno;
  std::string message = "jichuan-search: cannot " + std::string(doing) + " " + path;
  if (error != 0) message += ": " + std::string(std::strerror(error));
  throw CommandLineFailure(std::move(message));
}

// In large blocks: a stream buffer copied byte by byte takes ~10 ms per MB.
std::string ReadAll(std::istream& in) {
  std::string bytes;
  std::string block(1 << 16, '\0');
  while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
    bytes.append(block.data(), static_cast<size_t>(in.gcount()));
  }
  return bytes;
}

}  // namespace

ByteText ReadPageBody(const std::string& path, std::istream& standard_input) {
  errno = 0;
  if (path == "-") {
    std::string bytes = ReadAll(standard_input);
    if (standard_input.bad()) Fail("read the page from", "standard input");
    return ByteText(std::move(bytes));
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) Fail("open the page", path);
  std::string bytes = ReadAll(file);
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
