// HTML's character references in the texts of a result page ("&amp;",
// "&#39;", "&#x4E2D;"), decoded for readers that want the text, not the markup.
#pragma once

#include <string>
#include <string_view>

namespace jichuan {

// `utf8` with each character reference replaced by the character it stands
// for, in UTF-8:
// - the named references result pages use (amp, lt, gt, quot, apos, nbsp,
//   and the typographic ones: ldquo, rdquo, lsquo, rsquo, mdash, ndash,
//   hellip, middot, bull, laquo, raquo, copy, reg, trade, times, divide, yen,
//   ensp, emsp, thinsp), each only with its ";", names in the case written;
// - every decimal ("&#39;") and hexadecimal ("&#x27;", "&#X27;") reference
//   with its ";"; one that names no character (zero, a surrogate, above
//   U+10FFFF) gives U+FFFD, as a browser shows it.
// Anything else, an unknown name or a reference without its ";", stays as it
// is; each reference is decoded once ("&amp;lt;" gives "&lt;").
//   "a &amp; b"      -> "a & b"
//   "&#39;x&#x27;"   -> "'x'"
//   "&amp"  "&foo;"  -> as they are
//   "&#0;"           -> "\uFFFD"
std::string DecodeCharacterReferences(std::string_view utf8);

// The same over GBK byte text, decoding a reference only where GBK holds its
// character (in GBK); a reference to a character GBK lacks stays as it is.
// The trail byte of a double-byte character is never read as a "&".
//   "&#x4E2D;&#x1F600;" -> GBK "中" then "&#x1F600;"
std::string DecodeCharacterReferencesInGbk(std::string_view gbk);

}  // namespace jichuan
