// Blocking socket steps built from asynchronous ones, so that every wait of a
// fetch ends at a deadline.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/system/error_code.hpp>

#include "fetch/fetch_failure.h"

namespace jichuan {

using WaitClock = std::chrono::steady_clock;

// The Windows socket code of a passed deadline: "Connection timed out."
constexpr int kTimedOutCode = 10060;

// The waits of one connection: the event loop its socket runs on, and the
// bounds its waits after connecting keep to (30 seconds each, no whole
// deadline, until SetBounds says otherwise).
class BoundedWaits {
 public:
  // The loop to create the connection's socket on.
  boost::asio::io_context& Context() { return io_; }

  // Each later wait lasts `idle` at most, and none goes past `whole_deadline`.
  void SetBounds(WaitClock::duration idle, WaitClock::time_point whole_deadline) {
    idle_ = idle;
    whole_deadline_ = whole_deadline;
  }

  // The deadline of the next wait: `idle` from now, but never past the whole
  // deadline. Large bounds never overflow the clock.
  WaitClock::time_point NextDeadline() const {
    const WaitClock::time_point now = WaitClock::now();
    if (whole_deadline_ - now <= idle_) return whole_deadline_;
    return now + idle_;
  }

  // Starts one operation on `socket` through `start(done)`, where
  // `done(error, count)` is its completion handler, and runs the loop until it
  // completes or `deadline` passes. Answers the operation's error code, with
  // its byte count in `transferred` when given. When the deadline passes
  // first, closing `socket` aborts the operation, which is let finish before
  // its buffers go away, and SocketFailure 10060 ("Connection timed out.") is
  // thrown.
  template <class StartOperation>
  boost::system::error_code Run(WaitClock::time_point deadline,
                                boost::asio::ip::tcp::socket& socket, StartOperation start,
                                std::size_t* transferred = nullptr) {
    std::optional<boost::system::error_code> result;
    start([&result, transferred](const boost::system::error_code& error, std::size_t count = 0) {
      result = error;
      if (transferred != nullptr) *transferred = count;
    });
    io_.restart();
    io_.run_until(deadline);
    if (result) return *result;
    boost::system::error_code ignored;
    socket.close(ignored);
    io_.restart();
    io_.run();
    throw SocketFailure(kTimedOutCode);
  }

 private:
  boost::asio::io_context io_;
  WaitClock::duration idle_ = std::chrono::seconds(30);
  WaitClock::time_point whole_deadline_ = WaitClock::time_point::max();
};

}  // namespace jichuan
