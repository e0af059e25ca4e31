#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "store/whole_file_steps.h"

namespace jichuan::whole_file_steps {
namespace {

namespace fs = std::filesystem;

std::error_code LastError() { return std::error_code(errno, std::generic_category()); }

// The most symbolic links followed to the file, as the system's own bound.
constexpr int kMostLinks = 40;

}  // namespace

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

}  // namespace jichuan::whole_file_steps
