/*
 * The constructor makes a folder and has TryStart write a configuration, start tinyproxy and wait
 * until its port accepts connections. pid_ is positive only while there is a child to stop, which
 * lets Stop be called at any time.
 */
#include "tests/tinyproxy_server.h"

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/child_process.h"
#include "tests/loopback_port.h"
#include "tests/whole_file.h"

namespace jichuan::test_support {
namespace {

using namespace std::chrono_literals;

constexpr const char* kBinary = "/usr/bin/tinyproxy";

std::string Config(const std::filesystem::path& dir, uint16_t port,
                   const TinyproxyOptions& options) {
  std::ostringstream config;
  config << "Port " << port << "\n"
         << "Listen " << (options.ipv6 ? "::1" : "127.0.0.1") << "\n"
         << "Timeout 30\n"
         << "MaxClients 16\n"
         << "PidFile \"" << (dir / "tinyproxy.pid").string() << "\"\n"
         << "LogFile \"" << (dir / "tinyproxy.log").string() << "\"\n"
         << "LogLevel Info\n"
         << "ConnectPort " << options.connect_port << "\n";
  // Without this directive tinyproxy asks for no credentials.
  if (options.basic_auth) config << "BasicAuth " << *options.basic_auth << "\n";
  return config.str();
}

}  // namespace

bool TinyproxyServer::Available() { return access(kBinary, X_OK) == 0; }

TinyproxyServer::TinyproxyServer(const TinyproxyOptions& options) : ipv6_(options.ipv6) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "jichuan-tinyproxy-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("tinyproxy: no folder");
  dir_ = pattern;
  // Each try picks a port anew and rewrites the configuration for it, in the same folder.
  if (StartOnUnusedPort([&] { return TryStart(options); })) return;
  // Read before the folder goes, since the log file lies in it.
  const std::string log = Log();
  std::filesystem::remove_all(dir_);
  throw std::runtime_error("tinyproxy did not start:\n" + log);
}

TinyproxyServer::~TinyproxyServer() {
  Stop();
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

std::string TinyproxyServer::Address() const {
  // An IPv6 address needs brackets in a URL, to keep its colons apart from the one before the
  // port.
  return (ipv6_ ? "http://[::1]:" : "http://127.0.0.1:") + std::to_string(port_);
}

std::string TinyproxyServer::Log() const { return ReadWholeFile(dir_ / "tinyproxy.log"); }

bool TinyproxyServer::TryStart(const TinyproxyOptions& options) {
  port_ = UnusedLoopbackPort();  // a lost race is retried with another port
  const std::filesystem::path config_path = dir_ / "tinyproxy.conf";
  // The unnamed stream closes with this statement, so the file is complete before tinyproxy reads
  // it.
  std::ofstream(config_path) << Config(dir_, port_, options);
  // -d keeps it in the foreground, a child of the test.
  pid_ = SpawnTiedChild({kBinary, "-d", "-c", config_path.string()});
  if (pid_ <= 0) return false;
  const auto give_up = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < give_up) {
    if (ChildExited(pid_)) {  // bad configuration or port taken
      // The child is gone already; clearing its id keeps Stop from acting on it later.
      pid_ = -1;
      return false;
    }
    // Running is not enough: the port opens a little after the start, and a test's first request
    // could be refused.
    if (LoopbackAccepts(port_, ipv6_)) return true;
    std::this_thread::sleep_for(10ms);
  }
  // Still running after 10 seconds but not accepting: it is ended here, or another try would
  // overwrite pid_ and lose it.
  Stop();
  return false;
}

void TinyproxyServer::Stop() {
  if (pid_ <= 0) return;
  StopChild(pid_);
  pid_ = -1;
}

}  // namespace jichuan::test_support
