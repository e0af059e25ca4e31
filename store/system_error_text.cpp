#include "store/system_error_text.h"

#ifdef _WIN32
#include <windows.h>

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

}  // namespace

std::string SystemErrorText(const std::error_code& error) {
#ifdef _WIN32
  // The C++ library's text for a Windows code is in the ANSI code page.
  if (error.category() == std::system_category()) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(error.value()), 0, reinterpret_cast<wchar_t*>(&buffer), 0,
        nullptr);
    if (length > 0 && buffer != nullptr) {
      std::string text =
          Utf16ToUtf8(std::u16string_view(reinterpret_cast<char16_t*>(buffer), length));
      LocalFree(buffer);
      return WithoutLineEnd(std::move(text));
    }
    if (buffer != nullptr) LocalFree(buffer);
    return "Windows error " + std::to_string(error.value());
  }
#endif
  return WithoutLineEnd(error.message());
}

}  // namespace jichuan
