/*
 * Gives the Windows side of the process, where text crosses to the system as UTF-16. Each output
 * handle is probed once, at construction: a console gets a ConsoleTextBuffer that ends in
 * WriteToConsole, anything else keeps the C++ stream's own buffer in binary mode. ShowsOnATerminal
 * later reads that choice back from the buffer's type.
 */
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <iostream>

#include "cli/program_streams.h"
#include "search/code_page.h"
#include "search/file_name.h"

namespace jichuan {
namespace {

void WriteToConsole(void* console, std::u16string_view units) {
  while (!units.empty()) {
    DWORD written = 0;
    if (!WriteConsoleW(static_cast<HANDLE>(console), units.data(), static_cast<DWORD>(units.size()),
                       &written, nullptr) ||
        written == 0) {
      // A call that fails or writes nothing ends the loop, which would otherwise spin on the same
      // units; the rest is dropped.
      return;
    }
    units.remove_prefix(written);
  }
}

// A console handle gets Unicode; anything else (a file, a pipe) the bytes.
std::unique_ptr<std::streambuf> ConsoleBufferFor(DWORD which, FILE* stream) {
  HANDLE handle = GetStdHandle(which);
  DWORD mode = 0;
  // GetConsoleMode succeeds only for a console handle, so its failure marks a file or a pipe.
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
  // Starts at 1 to skip the program name; a null list gives no arguments.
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

// The console buffers are declared before the streams, so they exist when the streams take their
// pointers and outlive them at destruction.
StandardStreams::StandardStreams()
    : out_console_(ConsoleBufferFor(STD_OUTPUT_HANDLE, stdout)),
      err_console_(ConsoleBufferFor(STD_ERROR_HANDLE, stderr)),
      out_(out_console_ ? out_console_.get() : std::cout.rdbuf()),
      err_(err_console_ ? err_console_.get() : std::cerr.rdbuf()),
      err_is_terminal_(err_console_ != nullptr) {
  _setmode(_fileno(stdin), _O_BINARY);
}

}  // namespace jichuan
