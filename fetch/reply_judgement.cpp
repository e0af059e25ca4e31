#include "fetch/reply_judgement.h"

#include <boost/beast/core/string.hpp>

#include "fetch/fetch_failure.h"

namespace jichuan {

ByteText JudgeReply(Reply&& reply) {
  const int32_t code = reply.status.code;
  const bool redirect = (code / 100 == 3 && code != 304) || !reply.fields.location.IsEmpty();
  if (redirect || code / 100 != 2) throw ReplyFailure(code, reply.status.reply_text);
  return std::move(reply.body);
}

bool KeepsConnection(const Reply& reply) {
  const ByteText connection = TrimBlanks(reply.fields.connection);
  return !reply.peer_closed && !reply.status.names_version_1_0 && reply.status.code != 101 &&
         !boost::beast::iequals({connection.CStr(), connection.Bytes().size()}, "close");
}

}  // namespace jichuan
