#include "search/file_name.h"

namespace jichuan {

// As UTF-8 text, the C++ library converts the name to UTF-16 on Windows and
// keeps its bytes elsewhere.
std::filesystem::path PathFromUtf8Name(std::string_view name) {
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

std::string Utf8NameOf(const std::filesystem::path& path) {
  const std::u8string name = path.u8string();
  return std::string(name.begin(), name.end());
}

}  // namespace jichuan
