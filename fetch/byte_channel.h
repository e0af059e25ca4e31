// A connection that a fetch sends its request over and reads the reply from,
// where every wait ends at a deadline: plain TCP or TLS.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "fetch/reply_reader.h"

namespace jichuan {

class ByteChannel : public ByteSource {
 public:
  using Clock = std::chrono::steady_clock;

  // Resolves `host` (a dotted address is taken as it stands) and connects to
  // its first IPv4 address by `deadline`. Throws SocketFailure, 10060 once the
  // deadline has passed.
  virtual void Connect(const std::string& host, uint16_t port, Clock::time_point deadline) = 0;

  // Bounds for the later waits: each may last `idle` at most, and none past
  // `whole_deadline`; a passed bound is SocketFailure 10060.
  virtual void SetWaitBounds(Clock::duration idle, Clock::time_point whole_deadline) = 0;

  // Sends all of `bytes`.
  virtual void WriteAll(std::string_view bytes) = 0;
};

}  // namespace jichuan
