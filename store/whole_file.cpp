#include "store/whole_file.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

#include "search/file_name.h"
#include "store/store_failure.h"
#include "store/system_error_text.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace jichuan {

namespace {

namespace fs = std::filesystem;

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

// Why the new file could not be written, and whether it was made.
struct WriteFailure {
  std::error_code error;
  bool made = true;
};

#ifdef _WIN32

// Windows keeps its own ways: the name given is the file replaced.
fs::path WrittenFile(const fs::path& path) { return path; }

std::error_code LastError() {
  return std::error_code(static_cast<int>(GetLastError()), std::system_category());
}

void WriteNewFile(const fs::path& temporary, const fs::path& /*replaced*/, std::string_view bytes) {
  HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw WriteFailure{LastError(), false};
  bool written = true;
  std::error_code error;
  while (written && !bytes.empty()) {
    const DWORD piece = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
    DWORD done = 0;
    written = WriteFile(file, bytes.data(), piece, &done, nullptr) != 0;
    if (!written) error = LastError();
    bytes.remove_prefix(done);
  }
  if (written && FlushFileBuffers(file) == 0) {
    written = false;
    error = LastError();
  }
  CloseHandle(file);
  if (!written) throw WriteFailure{error};
}

void MoveOver(const fs::path& temporary, const fs::path& path) {
  // A reader that has the old file open without sharing its deletion (as the
  // C library opens files) holds the name for a moment: try again a while
  // before failing.
  for (int attempt = 1;; ++attempt) {
    if (MoveFileExW(temporary.c_str(), path.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0) {
      return;
    }
    const DWORD error = GetLastError();
    if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || attempt == 100) {
      throw WriteFailure{std::error_code(static_cast<int>(error), std::system_category())};
    }
    Sleep(20);
  }
}

#else

std::error_code LastError() { return std::error_code(errno, std::generic_category()); }

// The most symbolic links followed to the file, as the system's own bound.
constexpr int kMostLinks = 40;

// The file that `path` names once its symbolic links are followed (a link
// relative to its own folder), so that the file a link points to, say in a
// web root, is replaced and the link stays. A dangling link names the file
// it points to, made then.
fs::path WrittenFile(const fs::path& path) {
  fs::path file = path;
  std::error_code unread;
  for (int links = 0; fs::is_symlink(fs::symlink_status(file, unread)); ++links) {
    if (links == kMostLinks)
      throw WriteFailure{std::make_error_code(std::errc::too_many_symbolic_link_levels), false};
    std::error_code error;
    const fs::path points_to = fs::read_symlink(file, error);
    if (error) throw WriteFailure{error, false};
    file = points_to.is_absolute() ? points_to : file.parent_path() / points_to;
  }
  return file;
}

void WriteNewFile(const fs::path& temporary, const fs::path& replaced, std::string_view bytes) {
  const int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (file < 0) throw WriteFailure{LastError(), false};
  std::error_code error;
  // The new file keeps the old one's permissions (a feed kept from other
  // users stays so); a new one has the umask's.
  struct stat old_file {};
  if (::stat(replaced.c_str(), &old_file) == 0 && ::fchmod(file, old_file.st_mode & 07777) != 0) {
    error = LastError();
  }
  while (!error && !bytes.empty()) {
    const ssize_t done = ::write(file, bytes.data(), bytes.size());
    if (done < 0) {
      if (errno != EINTR) error = LastError();
    } else {
      bytes.remove_prefix(static_cast<size_t>(done));
    }
  }
  if (!error && ::fsync(file) != 0) error = LastError();
  if (::close(file) != 0 && !error) error = LastError();
  if (error) throw WriteFailure{error};
}

void MoveOver(const fs::path& temporary, const fs::path& path) {
  if (::rename(temporary.c_str(), path.c_str()) != 0) throw WriteFailure{LastError()};
  // The rename itself reaches the disk with its folder.
  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    ::fsync(directory);
    ::close(directory);
  }
}

#endif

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
