// The system's own words for an error, as UTF-8, for the store's messages.
#pragma once

#include <string>
#include <system_error>

namespace jichuan {

// What `error` means, in UTF-8: the C library's text for errno values, and on
// Windows the system's text (FormatMessageW, in the user's language) for its
// error codes, without the trailing full stop and line end.
//   ENOSPC -> "No space left on device"
std::string SystemErrorText(const std::error_code& error);

}  // namespace jichuan
