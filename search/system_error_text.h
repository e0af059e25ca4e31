// The system's own words for an error, as UTF-8: the one reason every message
// of jichuan-search and its store gives for a failed call of the system.
#pragma once

#include <string>
#include <system_error>

namespace jichuan {

// What `error` means, in UTF-8 and in English, as the messages around it are:
// the C library's text for errno values, and on Windows the system's English
// text (FormatMessageW) for its error codes (its text in the user's language
// where the system holds no English one), without the trailing full stop and
// line end.
//   ENOSPC -> "No space left on device"
//   ERROR_ACCESS_DENIED (Windows) -> "Access is denied"
std::string SystemErrorText(const std::error_code& error);

// The same for the C library's `errno` value.
std::string ErrnoText(int errno_value);

}  // namespace jichuan
