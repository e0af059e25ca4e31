// Blocking socket steps built from asynchronous ones, so that every wait of a
// fetch ends at a deadline.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

#include <boost/asio/io_context.hpp>
#include <boost/system/error_code.hpp>

#include "fetch/fetch_failure.h"

namespace jichuan {

using WaitClock = std::chrono::steady_clock;

// The Windows socket code of a passed deadline: "Connection timed out."
constexpr int kTimedOutCode = 10060;

// The deadline of the next wait: `idle` from now, but never past
// `whole_deadline`. Large bounds never overflow the clock.
inline WaitClock::time_point NextWaitDeadline(WaitClock::duration idle,
                                              WaitClock::time_point whole_deadline) {
  const WaitClock::time_point now = WaitClock::now();
  if (whole_deadline - now <= idle) return whole_deadline;
  return now + idle;
}

// Starts one operation through `start(done)`, where `done(error, count)` is
// its completion handler, and runs `io` until it completes or `deadline`
// passes. Answers the operation's error code, with its byte count in
// `transferred` when given. When the deadline passes first, `close_socket()`
// aborts the operation, which is let finish before its buffers go away, and
// SocketFailure 10060 ("Connection timed out.") is thrown.
template <class StartOperation, class CloseSocket>
boost::system::error_code RunUntilDeadline(boost::asio::io_context& io,
                                           WaitClock::time_point deadline, StartOperation start,
                                           CloseSocket close_socket,
                                           std::size_t* transferred = nullptr) {
  std::optional<boost::system::error_code> result;
  start([&result, transferred](const boost::system::error_code& error, std::size_t count = 0) {
    result = error;
    if (transferred != nullptr) *transferred = count;
  });
  io.restart();
  io.run_until(deadline);
  if (result) return *result;
  close_socket();
  io.restart();
  io.run();
  throw SocketFailure(kTimedOutCode);
}

}  // namespace jichuan
