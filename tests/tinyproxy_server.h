// A real HTTP proxy for tests: tinyproxy (Debian package "tinyproxy") started
// in the foreground on a free port of 127.0.0.1, with its configuration, log
// and process id file in a temporary folder, and always stopped by the
// destructor. Linux only: a Windows test program under Wine cannot start it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace jichuan::test_support {

struct TinyproxyOptions {
  // The one port CONNECT may open tunnels to; 0 allows none.
  uint16_t connect_port = 0;
  // "user password": only requests with these credentials are served.
  std::optional<std::string> basic_auth;
  // Listens on ::1 instead of 127.0.0.1.
  bool ipv6 = false;
};

class TinyproxyServer {
 public:
  // True when the tinyproxy binary can be found (tests skip without one).
  static bool Available();

  // Starts tinyproxy and returns once it accepts connections; throws
  // std::runtime_error with its log when it does not start.
  explicit TinyproxyServer(const TinyproxyOptions& options);
  ~TinyproxyServer();
  TinyproxyServer(const TinyproxyServer&) = delete;
  TinyproxyServer& operator=(const TinyproxyServer&) = delete;

  uint16_t Port() const { return port_; }
  // "http://127.0.0.1:PORT" ("http://[::1]:PORT" on IPv6).
  std::string Address() const;
  // What tinyproxy has logged so far; each request it is asked shows as its
  // request line ("GET http://127.0.0.1:8080/s HTTP/1.1", "CONNECT
  // 127.0.0.1:8443 HTTP/1.1").
  std::string Log() const;

 private:
  bool TryStart(const TinyproxyOptions& options);
  void Stop();

  std::filesystem::path dir_;
  uint16_t port_ = 0;
  bool ipv6_ = false;
  pid_t pid_ = -1;
};

}  // namespace jichuan::test_support
