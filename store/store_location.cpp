/*
 * Picks the user's data folder from the environment and makes the store's own folder under it.
 * DataFolder and kNoPlace come in one pair per platform, so the message names the variables that
 * were tried. The store file itself is neither made nor looked for here.
 */
#include "store/store_location.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>

#include "search/file_name.h"
#include "search/system_error_text.h"
#include "store/store_failure.h"

namespace jichuan {

namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
// %LOCALAPPDATA%, or nothing when unset or not absolute.
std::optional<fs::path> DataFolder() {
  const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
  if (local == nullptr || *local == L'\0') return std::nullopt;
  fs::path folder(local);
  // A relative folder would make the store's place depend on the working directory.
  if (!folder.is_absolute()) return std::nullopt;
  return folder;
}
constexpr const char* kNoPlace =
    "jichuan-search: no folder for the store: LOCALAPPDATA is not set.";
#else
// $XDG_DATA_HOME, else $HOME/.local/share; only absolute ones count.
std::optional<fs::path> DataFolder() {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  // The test on the first character also turns down an empty value, which then falls through to
  // HOME.
  if (data_home != nullptr && data_home[0] == '/') return fs::path(data_home);
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return fs::path(home) / ".local" / "share";
  return std::nullopt;
}
constexpr const char* kNoPlace =
    "jichuan-search: no folder for the store: neither XDG_DATA_HOME nor HOME is set.";
#endif

}  // namespace

std::string UsersOwnStorePath() {
  const std::optional<fs::path> data = DataFolder();
  if (!data) throw StoreFailure(kNoPlace);
  const fs::path folder = *data / "jichuan";
  std::error_code error;
  fs::create_directories(folder, error);
  // An existing folder leaves the error clear, so only a real failure throws.
  if (error) {
    throw StoreFailure("jichuan-search: cannot make the folder " + Utf8NameOf(folder) + ": " +
                       SystemErrorText(error));
  }
  return Utf8NameOf(folder / "store.sqlite");
}

}  // namespace jichuan
