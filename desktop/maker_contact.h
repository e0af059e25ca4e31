// The maker's contact values, fixed when the program is built
// (JICHUAN_MAKER_HOST and JICHUAN_MAKER_MESSENGER_NUMBER in CMake).
#pragma once

#include "search/byte_text.h"

namespace jichuan {

// The maker's web-site host, bare, without a scheme: the text of the link.
ByteText MakerHost();

// The address the link opens: "http://" followed by the host.
ByteText MakerSiteAddress();

// The maker's support messenger number, a string of digits.
ByteText MakerMessengerNumber();

}  // namespace jichuan
