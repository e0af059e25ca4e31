// Files written whole: a reader sees the old file or the new one, never part
// of one, whenever the writer stops.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace jichuan {

// Writes `bytes` to the file at `path` (UTF-8) whole: into a new file in the
// same folder, flushed to the disk, then renamed over the old one (on Windows
// MoveFileExW, replacing and writing through), so a reader sees the old file
// or the new one, never part of one. Elsewhere than on Windows, a `path` that
// is a symbolic link (or a chain of them) has the file it points to written
// so, in that file's folder, and the link stays; and the new file keeps the
// old one's permissions (a new one gets the umask's). A file that already
// holds exactly `bytes` is left untouched, its time of change too. Throws StoreFailure
// (store_failure.h) naming `path` and the system's reason when it cannot be
// written; the old file is then as it was and no new file is left beside it.
//   "jichuan-search: cannot write feed.xml: Permission denied"
void ReplaceFileWhole(const std::string& path, std::string_view bytes);

// Why ReplaceFileWhole could not write the file at `path` (UTF-8) whatever
// the bytes: the system's reason when the new file it writes first cannot be
// made beside the file it replaces (a link's target, as ReplaceFileWhole
// follows it), as in a folder that takes no new file though the file in it
// may be written; nothing when it can. The new file made to find out is
// removed, and the file at `path` is left as it is.
//   "Permission denied"
std::optional<std::string> NewFileRefusal(const std::string& path);

}  // namespace jichuan
