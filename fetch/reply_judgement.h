// What a whole reply means for the fetch: whether its body is the page, and
// whether its connection may stay open.
#pragma once

#include "fetch/reply_reader.h"
#include "search/byte_text.h"

namespace jichuan {

// The body of a reply whose status is accepted: a class 2 code (the code
// divided by 100, rounded toward zero, is 2) that is not a redirect. A
// redirect is a class 3 code other than 304, or any code with a non-empty
// Location field. Every other reply throws ReplyFailure with its code and
// reply text, the body dropped: 200 with a Location, 204, 302, 304, 404, 101,
// 2000 and -200 all throw.
ByteText JudgeReply(Reply&& reply);

// Whether the connection may stay open for the next fetch to close: not when
// the reply names HTTP/1.0, its Connection field is "close" (blanks and
// letter case aside), it switched protocols (101), or the peer already
// closed while it was read.
bool KeepsConnection(const Reply& reply);

}  // namespace jichuan
