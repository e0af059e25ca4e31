#include "cli/program_streams.h"

#include <iostream>

#include "search/code_page.h"
#include "search/file_name.h"

#ifdef _WIN32
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#else
#include <unistd.h>
#endif

namespace jichuan {
namespace {

// Where the last complete UTF-8 character of `bytes` ends: a lead byte near
// the end whose continuation bytes have not all come is held back.
size_t CompleteUtf8Prefix(std::string_view bytes) {
  const size_t size = bytes.size();
  for (size_t back = 1; back <= 3 && back <= size; ++back) {
    const auto byte = static_cast<unsigned char>(bytes[size - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const size_t wanted = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return wanted > back ? size - back : size;
  }
  return size;
}

// Where the last complete GBK character of `bytes`, which start at a
// character, ends. A GBK trail byte may look like a lead byte, so the
// characters are counted from the start rather than looked at from the end.
size_t CompleteGbkPrefix(std::string_view bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    const size_t length = byte >= 0x81 && byte <= 0xFE ? 2 : 1;
    if (at + length > bytes.size()) return at;
    at += length;
  }
  return at;
}

std::u16string Widened(std::string_view bytes, bool gbk) {
  return gbk ? WidenGbkToUtf16(bytes) : Utf8ToUtf16(bytes);
}

}  // namespace

bool WriteAndFlush(std::ostream& stream, std::string_view text) {
  stream.write(text.data(), static_cast<std::streamsize>(text.size()));
  stream.flush();
  return stream.good();
}

ConsoleTextBuffer::~ConsoleTextBuffer() { ShowAll(); }

void ConsoleTextBuffer::TakeGbk() {
  // A UTF-8 character still cut off now never gets its end.
  ShowAll();
  gbk_ = true;
}

void ConsoleTextBuffer::ShowAll() {
  sync();
  if (!pending_.empty()) show_(context_, Widened(pending_, gbk_));
  pending_.clear();
}

ConsoleTextBuffer::int_type ConsoleTextBuffer::overflow(int_type byte) {
  if (traits_type::eq_int_type(byte, traits_type::eof())) return traits_type::not_eof(byte);
  pending_.push_back(traits_type::to_char_type(byte));
  if (pending_.size() >= 4096) sync();
  return byte;
}

std::streamsize ConsoleTextBuffer::xsputn(const char* bytes, std::streamsize count) {
  pending_.append(bytes, static_cast<size_t>(count));
  sync();
  return count;
}

int ConsoleTextBuffer::sync() {
  const size_t complete = gbk_ ? CompleteGbkPrefix(pending_) : CompleteUtf8Prefix(pending_);
  if (complete == 0) return 0;
  show_(context_, Widened(std::string_view(pending_).substr(0, complete), gbk_));
  pending_.erase(0, complete);
  return 0;
}

void ShowGbkOnConsole(std::ostream& stream) {
  if (auto* console = dynamic_cast<ConsoleTextBuffer*>(stream.rdbuf())) console->TakeGbk();
}

#ifdef _WIN32

namespace {

void WriteToConsole(void* console, std::u16string_view units) {
  while (!units.empty()) {
    DWORD written = 0;
    if (!WriteConsoleW(static_cast<HANDLE>(console), units.data(), static_cast<DWORD>(units.size()),
                       &written, nullptr) ||
        written == 0) {
      return;
    }
    units.remove_prefix(written);
  }
}

// A console handle gets Unicode; anything else (a file, a pipe) the bytes.
std::unique_ptr<std::streambuf> ConsoleBufferFor(DWORD which, FILE* stream) {
  HANDLE handle = GetStdHandle(which);
  DWORD mode = 0;
  if (handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode)) {
    return std::make_unique<ConsoleTextBuffer>(WriteToConsole, handle);
  }
  _setmode(_fileno(stream), _O_BINARY);
  return nullptr;
}

}  // namespace

std::vector<std::string> ProgramArguments(int /*argc*/, char** /*argv*/) {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  for (int i = 1; words != nullptr && i < count; ++i) {
    const std::wstring_view word(words[i]);
    arguments.push_back(Utf16ToUtf8(
        std::u16string_view(reinterpret_cast<const char16_t*>(word.data()), word.size())));
  }
  LocalFree(words);
  return arguments;
}

// A console's standard stream gets a ConsoleTextBuffer; any other handle is
// a file or a pipe.
bool ShowsOnATerminal(std::ostream& stream) {
  return dynamic_cast<ConsoleTextBuffer*>(stream.rdbuf()) != nullptr;
}

std::FILE* OpenUtf8File(std::string_view utf8, const char* mode) {
  const std::wstring wide_mode(mode, mode + std::char_traits<char>::length(mode));
  return _wfopen(PathFromUtf8Name(utf8).c_str(), wide_mode.c_str());
}

StandardStreams::StandardStreams()
    : out_console_(ConsoleBufferFor(STD_OUTPUT_HANDLE, stdout)),
      err_console_(ConsoleBufferFor(STD_ERROR_HANDLE, stderr)),
      out_(out_console_ ? out_console_.get() : std::cout.rdbuf()),
      err_(err_console_ ? err_console_.get() : std::cerr.rdbuf()),
      err_is_terminal_(err_console_ != nullptr) {
  _setmode(_fileno(stdin), _O_BINARY);
}

#else

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

bool ShowsOnATerminal(std::ostream& stream) {
  if (dynamic_cast<ConsoleTextBuffer*>(stream.rdbuf()) != nullptr) return true;
  if (stream.rdbuf() == std::cout.rdbuf()) return isatty(STDOUT_FILENO) == 1;
  if (stream.rdbuf() == std::cerr.rdbuf()) return isatty(STDERR_FILENO) == 1;
  return false;
}

std::FILE* OpenUtf8File(std::string_view utf8, const char* mode) {
  return std::fopen(std::string(utf8).c_str(), mode);
}

StandardStreams::StandardStreams()
    : out_(std::cout.rdbuf()),
      err_(std::cerr.rdbuf()),
      err_is_terminal_(isatty(STDERR_FILENO) == 1) {}

#endif

StandardStreams::~StandardStreams() {
  out_.flush();
  err_.flush();
}

}  // namespace jichuan
