// The engine's redirect links ("http://www.baidu.com/link?url=...") and the
// target address each one leads to.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "fetch/reply_reader.h"
#include "search/byte_text.h"
#include "search/verification_marks.h"

namespace jichuan {

// The engine's authority, read once from its search address, for telling its
// redirect links from other addresses row after row (IsLink, IsAdLink).
class EngineLinks {
 public:
  // From the engine's search address. Not explicit: every function that asks
  // about the engine's links takes its address this way.
  EngineLinks(const ByteText& engine_prefix);  // NOLINT: the address stands for its links

  // IsEngineLink(url, engine_prefix).
  bool IsLink(const ByteText& url) const;
  // IsEngineAdLink(url, engine_prefix).
  bool IsAdLink(const ByteText& url) const;

 private:
  bool IsAddress(const ByteText& url, std::string_view path) const;
  std::string authority_;
};

// Whether `url` is a redirect link of the engine whose search address is
// `engine_prefix`: scheme http or https, the engine's authority (host with its
// port and user information, if any) as the fetch reads it from the prefix
// (ReadFetchAddress), letter case aside, then "/link?url=".
//   IsEngineLink("https://www.baidu.com/link?url=abc", "http://www.baidu.com/s?wd=") -> true
//   IsEngineLink("http://www.baidu.com/linkx?url=abc", ...)                          -> false
bool IsEngineLink(const ByteText& url, const ByteText& engine_prefix);

// Whether `url` is the engine's advertisement redirect: as IsEngineLink, with
// "/baidu.php?url=" in place of "/link?url=". Such a row is an advertisement.
//   IsEngineAdLink("http://www.baidu.com/baidu.php?url=0a", "http://www.baidu.com/s?wd=") -> true
bool IsEngineAdLink(const ByteText& url, const ByteText& engine_prefix);

// The address an attribute of a page names (GBK, as the page holds it): its
// character references decoded (DecodeCharacterReferencesInGbk), as a browser
// reads the attribute before it follows the address.
//   "https://h/s?id=1&amp;wfr=spider" -> "https://h/s?id=1&wfr=spider"
//   "http://e/link?url=Q"             -> as it is
ByteText AttributeAddress(const ByteText& gbk);

// Where the reply to a redirect link points: the Location of a redirect (a
// class 3 code, or any reply carrying a Location), as it came; for a class 2
// page, the address of its first meta refresh (content="0;URL='...'", quotes
// optional; an attribute, so AttributeAddress of it) or, failing that, of its
// first location.replace("...") (single quotes too; script text, as it is).
// Nothing when the reply names no target.
std::optional<ByteText> LinkTarget(const Reply& reply);

// What the reply to a redirect link tells: where the link leads, or that the
// engine asked for verification instead, or why neither. At most one of the
// three is set.
struct LinkAnswer {
  ByteText target;                       // an absolute http or https address
  std::optional<VerificationMark> mark;  // the engine's verification answer
  std::string reason;                    // UTF-8, one sentence with its stop
};

// The reply to `link` (an absolute address, as the engine's links are) read:
// LinkTarget's address resolved against `link` (ResolveReference).
// - A class 2 reply whose body bears a verification mark
//   (FindVerificationPage, the body read as UTF-8 and, failing that, as GBK)
//   gives that mark, whatever target the page names.
// - A resolved address that bears a verification mark (FindVerificationRedirect)
//   gives that mark; it is never a target.
// - A resolved address that is not http or https, or names no host, or is the
//   link itself (its fragment aside), gives a reason, as does a reply that
//   names no target.
// Examples for the link "http://e/link?url=a":
//   302 "/landing"                          -> target "http://e/landing"
//   302 "//other.host/x"                    -> target "http://other.host/x"
//   302 "?b"                                -> target "http://e/link?b"
//   302 "https://e/static/captcha/x"        -> mark ("Location", that address)
//   302 "javascript:alert(1)"               -> "the reply points to a javascript:
//                                               address, not a web page."
//   302 "http:x"                            -> "the reply points to "http:x", an
//                                               address without a host."
//   302 "#top"                              -> "the reply points back to the link
//                                               itself."
//   200 "<html>no target</html>" ("200 OK") -> "the reply (200 OK) names no target."
LinkAnswer ReadLinkAnswer(const ByteText& link, const Reply& reply);

}  // namespace jichuan
