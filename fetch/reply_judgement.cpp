#include "fetch/reply_judgement.h"

#include "fetch/fetch_failure.h"

namespace jichuan {

ByteText JudgeReply(Reply&& reply) {
  // A class 3 code is never class 2, so of the redirects only the Location
  // field is left to look at.
  const int32_t code = reply.status.code;
  if (code / 100 != 2 || !reply.fields.location.IsEmpty()) {
    throw ReplyFailure(code, reply.status.reply_text);
  }
  return std::move(reply.body);
}

bool KeepsConnection(const Reply& reply) {
  const ByteText connection = TrimBlanks(reply.fields.connection);
  return !reply.peer_closed && !reply.status.names_version_1_0 && reply.status.code != 101 &&
         !EqualsIgnoringAsciiCase(connection.View(), "close");
}

}  // namespace jichuan
