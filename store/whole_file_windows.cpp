#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "store/whole_file_steps.h"

namespace jichuan::whole_file_steps {
namespace {

namespace fs = std::filesystem;

std::error_code LastError() {
  return std::error_code(static_cast<int>(GetLastError()), std::system_category());
}

}  // namespace

// Windows keeps its own ways: the name given is the file replaced.
fs::path WrittenFile(const fs::path& path) { return path; }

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

}  // namespace jichuan::whole_file_steps
