/*
 * Runs one GET from address text to page body. FetchPage splits the address and builds the head,
 * opens a fresh connection, lets ExchangeOver connect, send and read in that order, then decides
 * whether the connection is kept and whether the reply is accepted. Exceptions from the connection
 * steps pass through RethrowAsFetchFailure.
 */
#include "fetch/http_client.h"

#include <algorithm>
#include <string>

#include <boost/system/system_error.hpp>

#include "fetch/fetch_failure.h"
#include "fetch/reply_head.h"
#include "fetch/reply_reader.h"
#include "fetch/request_head.h"
#include "fetch/socket_channel.h"

namespace jichuan {

struct HttpClient::Connection {
  SocketChannel channel;
};

namespace {

using Clock = ByteChannel::Clock;

Clock::time_point DeadlineAfter(Clock::time_point start, std::chrono::milliseconds bound) {
  // Compares with the room left on the clock, since adding a huge bound to start would overflow.
  if (bound >=
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::time_point::max() - start)) {
    return Clock::time_point::max();
  }
  return start + bound;
}

}  // namespace

Reply ExchangeOver(ByteChannel& channel, const RequestTarget& request, const ByteText& head,
                   const FetchBounds& bounds) {
  const Clock::time_point start = Clock::now();
  const Clock::time_point whole_deadline = DeadlineAfter(start, bounds.whole);
  channel.Connect(request.host.Bytes(), request.port,
                  std::min(DeadlineAfter(start, bounds.connect), whole_deadline));
  channel.SetWaitBounds(bounds.idle_read, whole_deadline);
  channel.WriteAll(head.View());
  return ReadReply(channel, bounds.reply);
}

// The event machinery of a connection needs descriptors of its own; without
// them no socket can be created either.
std::unique_ptr<HttpClient::Connection> HttpClient::OpenConnection() {
  try {
    return std::make_unique<Connection>();
  } catch (const boost::system::system_error&) {
    throw SocketFailure::CannotAllocate();
  }
}

HttpClient::HttpClient() = default;
HttpClient::~HttpClient() = default;

ByteText HttpClient::FetchPage(const ByteText& address) {
  const RequestTarget request = SplitAddress(address);
  const ByteText head = BuildRequestHead(request);
  // The kept connection is never reused: it is dropped before a new one opens, but stays if a step
  // above throws.
  connection_.reset();
  try {
    std::unique_ptr<Connection> connection = OpenConnection();
    Reply reply = ExchangeOver(connection->channel, request, head, bounds_);
    // Decided before JudgeReply, which may throw or move the body out, so even a 404 can leave its
    // connection open.
    if (KeepsConnection(reply)) connection_ = std::move(connection);
    return JudgeReply(std::move(reply));
  } catch (...) {
    RethrowAsFetchFailure();
  }
}

}  // namespace jichuan
