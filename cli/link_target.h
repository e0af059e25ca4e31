// The engine's redirect links ("http://www.baidu.com/link?url=...") and the
// target address each one leads to.
#pragma once

#include <optional>
#include <string_view>

#include "fetch/reply_reader.h"
#include "search/byte_text.h"

namespace jichuan {

// Whether `url` is a redirect link of the engine whose search address is
// `engine_prefix`: scheme http or https, the engine's authority (host with its
// port and user information, if any) as the fetch reads it from the prefix
// (ReadFetchAddress), letter case aside, then "/link?url=".
//   IsEngineLink("https://www.baidu.com/link?url=abc", "http://www.baidu.com/s?wd=") -> true
//   IsEngineLink("http://www.baidu.com/linkx?url=abc", ...)                          -> false
bool IsEngineLink(const ByteText& url, const ByteText& engine_prefix);

// Where the reply to a redirect link points: the Location of a redirect (a
// class 3 code, or any reply carrying a Location); for a class 2 page, the
// address of its first meta refresh (content="0;URL='...'", quotes optional)
// or, failing that, of its first location.replace("...") (single quotes too).
// Nothing when the reply names no target.
std::optional<ByteText> LinkTarget(const Reply& reply);

}  // namespace jichuan
