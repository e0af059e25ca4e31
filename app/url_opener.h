// Opening an address with the desktop's default handler, for web addresses only.
#pragma once

#include <functional>

#include "desktop/web_address.h"
#include "search/byte_text.h"

namespace jichuan {

// Hands an address to the desktop's default handler with the operation of
// opening; its result is never read. The desktop gets the text as it stands,
// converted from GBK only: "HTTP://UPPER.Example.COM/Path" is not lower-cased,
// a Chinese host is not turned into its xn-- form, "%zz" stays "%zz". On Linux
// that is the freedesktop.org opener, xdg-open, found on PATH.
using UrlOpenerFunction = std::function<void(const ByteText& address)>;

// Puts `opener` in the place of the desktop's default handler and gives back
// the one it replaces. For tests, so that nothing is really opened.
UrlOpenerFunction ReplaceUrlOpener(UrlOpenerFunction opener);

// Hands `text` unchanged to the opener when it is a web address. Any other text
// (empty, markup, a file path, another scheme) is ignored without a word: a
// row's URL comes from a web page, and the desktop would just as readily start
// a local program or open a file.
void OpenWebAddress(const ByteText& text);

}  // namespace jichuan
