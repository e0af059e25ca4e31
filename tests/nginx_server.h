// A real nginx for tests and benchmarks: started on a free port of 127.0.0.1
// with a configuration written into a temporary folder, and always stopped by
// the destructor. Needs the nginx binary (Debian package "nginx"). A Windows
// test program under Wine cannot start a Linux program: there the server is
// started by tests/nginx_launcher.sh, which CTest runs around the tests and
// names by JICHUAN_NGINX_SPOOL; without it Available() is false.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace jichuan::test_support {

// How the server listens besides its directives.
struct NginxOptions {
  // The port speaks TLS ("listen ... ssl"); the directives name the
  // certificate and key (ssl_certificate, ssl_certificate_key).
  bool tls = false;
  // Each request is logged, for RequestLog(), once answered.
  bool log_requests = false;
};

// One request as the server logged it.
struct LoggedRequest {
  double start_seconds = 0;  // since the epoch, to the millisecond
  std::string target;        // "/s?wd=a"
};

class NginxServer {
 public:
  // True when an nginx binary can be found (tests skip without one).
  static bool Available();

  // Starts nginx with `server_directives` inside its one server block, which
  // already listens on the port and has Root() as its root; "@ROOT@" and
  // "@PORT@" in the directives are replaced by the root folder and the port.
  // Returns once nginx accepts connections; throws std::runtime_error with
  // nginx's error log when it does not start.
  explicit NginxServer(const std::string& server_directives, NginxOptions options = {});
  ~NginxServer();
  NginxServer(const NginxServer&) = delete;
  NginxServer& operator=(const NginxServer&) = delete;

  uint16_t Port() const { return port_; }
  // The folder the server block serves files from.
  const std::filesystem::path& Root() const { return root_; }
  // "http://127.0.0.1:PORT" (https with TLS) followed by `rest`.
  std::string Address(const std::string& rest) const;
  // The requests answered so far, in the order they ended (with
  // NginxOptions::log_requests; empty otherwise).
  std::vector<LoggedRequest> RequestLog() const;
  // Writes a file under Root(), making folders as needed.
  void WriteFile(const std::string& relative_path, const std::string& bytes) const;

 private:
  static std::filesystem::path MakeFolder();
  bool TryStart(const std::string& server_directives);
  bool Launch(const std::filesystem::path& config_path);
  // True once the launched nginx has ended on its own (on Linux, reaps it).
  bool Exited();
  bool WaitAccepting();
  void Stop();
  std::string ErrorLog() const;

  std::filesystem::path dir_;
  std::filesystem::path root_;
  NginxOptions options_;
  uint16_t port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace jichuan::test_support
