#include "search/system_error_text.h"

#ifdef _WIN32
#include <windows.h>

#include <optional>

#include "search/code_page.h"
#endif

namespace jichuan {

namespace {

std::string WithoutLineEnd(std::string text) {
  while (!text.empty() &&
         (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.')) {
    text.pop_back();
  }
  return text;
}

#ifdef _WIN32
// The system's text for `code` in `language`, or nothing when it has none there.
std::optional<std::string> WindowsText(DWORD code, DWORD language) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, language, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::optional<std::string> text;
  if (length > 0 && buffer != nullptr) {
    text = WithoutLineEnd(
        Utf16ToUtf8(std::u16string_view(reinterpret_cast<char16_t*>(buffer), length)));
  }
  if (buffer != nullptr) LocalFree(buffer);
  return text;
}
#endif

}  // namespace

std::string SystemErrorText(const std::error_code& error) {
#ifdef _WIN32
  // The C++ library's text for a Windows code is in the user's language and
  // the ANSI code page; the rest of each message is English UTF-8.
  if (error.category() == std::system_category()) {
    const DWORD code = static_cast<DWORD>(error.value());
    if (auto text = WindowsText(code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US))) return *text;
    // A system without the English texts: its own words are better than none.
    if (auto text = WindowsText(code, 0)) return *text;
    return "Windows error " + std::to_string(error.value());
  }
#endif
  return WithoutLineEnd(error.message());
}

std::string ErrnoText(int errno_value) {
  return SystemErrorText(std::error_code(errno_value, std::generic_category()));
}

}  // namespace jichuan
