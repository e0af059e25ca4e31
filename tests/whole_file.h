// A file's bytes read whole, for tests that compare what was written or serve
// a saved page.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace jichuan::test_support {

// Every byte of the file at `path`; empty when it cannot be opened.
inline std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return std::move(bytes).str();
}

}  // namespace jichuan::test_support
