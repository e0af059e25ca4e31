// The platform's steps of ReplaceFileWhole (whole_file.h), one body per
// system: whole_file_posix.cpp, whole_file_windows.cpp.
#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>

namespace jichuan::whole_file_steps {

// Why the new file could not be written, and whether it was made: what every
// step throws.
struct WriteFailure {
  std::error_code error;
  bool made = true;
};

// The file that writing `path` replaces: on Windows `path` itself; elsewhere
// the file its symbolic links lead to (a link relative to its own folder), a
// dangling link naming the file it points to. Throws WriteFailure, not made,
// for a chain of links too long or one that cannot be read.
std::filesystem::path WrittenFile(const std::filesystem::path& path);

// Makes the file `temporary`, which must not exist, holding `bytes` flushed
// to the disk; elsewhere than on Windows it takes `replaced`'s permissions
// when that exists. Throws WriteFailure, not made when the file could not be
// created.
void WriteNewFile(const std::filesystem::path& temporary, const std::filesystem::path& replaced,
                  std::string_view bytes);

// Renames `temporary` over `path`, the change reaching the disk. Throws
// WriteFailure.
void MoveOver(const std::filesystem::path& temporary, const std::filesystem::path& path);

}  // namespace jichuan::whole_file_steps
