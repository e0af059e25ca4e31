#include "store/whole_file.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

#include "search/file_name.h"
#include "search/system_error_text.h"
#include "store/store_failure.h"
#include "store/whole_file_steps.h"

namespace jichuan {

namespace {

namespace fs = std::filesystem;
using whole_file_steps::MoveOver;
using whole_file_steps::WriteFailure;
using whole_file_steps::WriteNewFile;
using whole_file_steps::WrittenFile;

// Whether the file at `path` holds exactly `bytes`; false when it cannot be read.
bool HoldsExactly(const fs::path& path, std::string_view bytes) {
  std::error_code error;
  if (fs::file_size(path, error) != bytes.size() || error) return false;
  std::ifstream file(path, std::ios::binary);
  std::string held(bytes.size(), '\0');
  if (!file.read(held.data(), static_cast<std::streamsize>(held.size()))) return false;
  return held == bytes && file.peek() == std::ifstream::traits_type::eof();
}

// A name beside `path` that no other writer picks: ".feed.xml.1f2e3d4c.tmp".
fs::path TemporaryBeside(const fs::path& path) {
  static std::atomic<unsigned> counter{std::random_device()()};
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, "%08x", counter.fetch_add(0x9E3779B9u));
  fs::path name = u8".";
  name += path.filename();
  name += ".";
  name += suffix;
  name += ".tmp";
  return path.parent_path() / name;
}

}  // namespace

void ReplaceFileWhole(const std::string& path, std::string_view bytes) {
  fs::path temporary;
  try {
    const fs::path target = WrittenFile(PathFromUtf8Name(path));
    if (HoldsExactly(target, bytes)) return;
    temporary = TemporaryBeside(target);
    WriteNewFile(temporary, target, bytes);
    MoveOver(temporary, target);
  } catch (const WriteFailure& failure) {
    std::error_code ignored;
    if (failure.made) fs::remove(temporary, ignored);
    throw StoreFailure("jichuan-search: cannot write " + path + ": " +
                       SystemErrorText(failure.error));
  }
}

std::optional<std::string> NewFileRefusal(const std::string& path) {
  fs::path temporary;
  std::error_code ignored;
  try {
    const fs::path target = WrittenFile(PathFromUtf8Name(path));
    temporary = TemporaryBeside(target);
    WriteNewFile(temporary, target, {});
  } catch (const WriteFailure& failure) {
    if (failure.made) fs::remove(temporary, ignored);
    return SystemErrorText(failure.error);
  }
  fs::remove(temporary, ignored);
  return std::nullopt;
}

}  // namespace jichuan
