// Ports of 127.0.0.1 for tests: one nobody listens on, one held open, and
// plain exchanges with a server there. Works with POSIX and Windows sockets.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace jichuan::test_support {

// A port of 127.0.0.1 that nothing listens on right now. Another process may
// take it a moment later; a caller that binds it must retry on a lost race.
uint16_t UnusedLoopbackPort();

// Calls `try_start` until it starts a server, at most `attempts` times: a
// server that lost the race for the port UnusedLoopbackPort gave it tries
// again with another. True when one started.
bool StartOnUnusedPort(const std::function<bool()>& try_start, int attempts = 3);

// "http://127.0.0.1:PORT" followed by `path`.
std::string LoopbackAddress(uint16_t port, const std::string& path);

// True when a connection to the port of 127.0.0.1 (of ::1 with `ipv6`) is
// accepted.
bool LoopbackAccepts(uint16_t port, bool ipv6 = false);

// True when a socket can be bound to ::1, the IPv6 loopback address.
bool HasIpv6Loopback();

// Connects to the port of 127.0.0.1, sends `request`, and gives all that comes
// back until the server closes; empty when the connection fails.
std::string LoopbackExchange(uint16_t port, std::string_view request);

// A port of 127.0.0.1 held for the life of the object: bound and, when asked,
// listening, but never answering. Port() is 0 when no port could be had.
class HeldLoopbackPort {
 public:
  explicit HeldLoopbackPort(bool listening);
  ~HeldLoopbackPort();
  HeldLoopbackPort(const HeldLoopbackPort&) = delete;
  HeldLoopbackPort& operator=(const HeldLoopbackPort&) = delete;

  uint16_t Port() const { return port_; }

 private:
  std::intptr_t socket_;
  uint16_t port_ = 0;
};

}  // namespace jichuan::test_support
