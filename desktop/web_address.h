// Which texts the window hands to the desktop's opener.
#pragma once

#include "search/byte_text.h"

namespace jichuan {

// Does `text` begin with "http://" or "https://", in any letter case? Only
// such texts are opened: a row's URL comes from a web page, and the desktop
// would just as readily start a local program or open a file. "HTTPS://x"
// is one; "", " http://x", "ftp://x", "http:/x", "file:///C:/x" are not.
bool IsWebAddress(const ByteText& text);

}  // namespace jichuan
