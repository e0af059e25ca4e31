/*
 * Runs one TCP connection by starting asynchronous socket operations and waiting for each in
 * BoundedWaits. Connect must succeed before reads and writes; it takes its own deadline, while
 * they ask NextDeadline for theirs. Errors leave as SocketFailure.
 */
#include "fetch/socket_channel.h"

#include <boost/asio/error.hpp>
#include <boost/asio/write.hpp>

#include "fetch/address_lookup.h"
#include "fetch/fetch_failure.h"
#include "fetch/socket_error_codes.h"

namespace jichuan {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using Clock = SocketChannel::Clock;

}  // namespace

// The socket runs on the loop inside waits_, so waits_ must stay declared before socket_.
SocketChannel::SocketChannel() : socket_(waits_.Context()) {}

SocketChannel::~SocketChannel() {
  // The overload with an error code keeps a failing close from throwing out of the destructor.
  boost::system::error_code ignored;
  socket_.close(ignored);
}

void SocketChannel::Connect(const std::string& host, uint16_t port, Clock::time_point deadline) {
  // The lookup and the connect share one deadline, so a slow lookup leaves less time to connect.
  const asio::ip::address address = ResolveFirstAddress(host, deadline);
  const tcp::endpoint endpoint(address, port);
  boost::system::error_code error;
  socket_.open(endpoint.protocol(), error);
  if (error) throw SocketFailure::CannotAllocate();
  // Port 0 lets the system pick a free local port.
  socket_.bind(tcp::endpoint(endpoint.protocol(), 0), error);
  if (error == asio::error::address_in_use) throw SocketFailure::AddressInUse();
  if (error) throw SocketFailure(SocketFailureCode(error));

  error = waits_.Run(deadline, socket_, [&](auto done) {
    // A connect reports no byte count, so 0 stands in for it.
    socket_.async_connect(endpoint, [done](auto e) { done(e, 0); });
  });
  if (error) throw SocketFailure(SocketFailureCode(error));
}

void SocketChannel::SetWaitBounds(Clock::duration idle, Clock::time_point whole_deadline) {
  waits_.SetBounds(idle, whole_deadline);
}

void SocketChannel::WriteAll(std::string_view bytes) {
  std::size_t written = 0;
  // async_write completes only when all bytes are out or an error occurs, so one deadline covers
  // the whole write.
  const boost::system::error_code error = waits_.Run(
      waits_.NextDeadline(), socket_,
      [&](auto done) {
        asio::async_write(socket_, asio::buffer(bytes.data(), bytes.size()), done);
      },
      &written);
  if (error) throw SocketFailure(SocketFailureCode(error));
}

std::size_t SocketChannel::ReadSome(char* into, std::size_t size) {
  std::size_t received = 0;
  const boost::system::error_code error = waits_.Run(
      waits_.NextDeadline(), socket_,
      [&](auto done) { socket_.async_read_some(asio::buffer(into, size), done); }, &received);
  // The peer's orderly close is an answer, not a failure; this test must precede the throw.
  if (error == asio::error::eof) return 0;
  if (error) throw SocketFailure(SocketFailureCode(error));
  return received;
}

}  // namespace jichuan
