/*
 * Runs a real nginx on a loopback port for as long as an NginxServer lives. The constructor makes
 * a folder, then tries ports through TryStart, which writes the configuration, launches the server
 * and waits until it accepts connections. On Linux the server is a child process and pid_ is its
 * process id. On Windows, requests and answers are marker files in the server's folder, and pid_
 * only tells whether a server was asked for. Either way Stop must come before the folder is
 * removed.
 */
#include "tests/nginx_server.h"

#include "tests/loopback_port.h"
#include "tests/whole_file.h"

#ifndef _WIN32
#include <unistd.h>

#include "tests/child_process.h"
#else
#include <process.h>
#endif

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace jichuan::test_support {
namespace {

using namespace std::chrono_literals;

// The search goes on after the inserted text, so a `to` that contains `from` is not replaced
// again. `from` must not be empty: an empty string is found at each position and the loop would
// not end.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::string Config(const std::filesystem::path& dir, const std::filesystem::path& root,
                   uint16_t port, const std::string& server_directives,
                   const NginxOptions& options) {
  // Written with "/", which nginx reads on Linux however the folder was named.
  const std::string d = dir.generic_string();
  const std::string r = root.generic_string();
  std::ostringstream config;
#ifndef _WIN32
  // As root, nginx would switch to "nobody" unless told otherwise (the
  // launcher of the Windows tests says so itself).
  if (geteuid() == 0) config << "user root;\n";
#endif
  // The log, pid and temporary paths all lie in the server's own folder, so servers running side
  // by side share no files and need no rights to nginx's default folders. The access log puts the
  // end time and the duration before the target, the order in which RequestLog() reads them.
  config << "worker_processes 1;\n"
         << "pid " << d << "/nginx.pid;\n"
         << "error_log " << d << "/error.log warn;\n"
         << "events { worker_connections 64; }\n"
         << "http {\n"
         << "  log_format request_starts '$msec $request_time $request_uri';\n"
         << "  access_log "
         << (options.log_requests ? d + "/requests.log request_starts" : std::string("off"))
         << ";\n"
         << "  default_type application/octet-stream;\n"
         << "  client_body_temp_path " << d << "/client_body;\n"
         << "  proxy_temp_path " << d << "/proxy;\n"
         << "  fastcgi_temp_path " << d << "/fastcgi;\n"
         << "  uwsgi_temp_path " << d << "/uwsgi;\n"
         << "  scgi_temp_path " << d << "/scgi;\n"
         << "  server {\n"
         << "    listen 127.0.0.1:" << port << (options.tls ? " ssl" : "") << ";\n"
         << "    root " << r << ";\n"
         << ReplaceAll(ReplaceAll(server_directives, "@ROOT@", r), "@PORT@", std::to_string(port))
         << "\n  }\n}\n";
  return config.str();
}

#ifndef _WIN32

constexpr const char* kNginxCandidates[] = {"/usr/sbin/nginx", "/usr/local/sbin/nginx",
                                            "/usr/bin/nginx"};

// Gives the first candidate this user may execute, or an empty string when there is none, which
// Available() takes as a no.
std::string NginxBinary() {
  for (const char* path : kNginxCandidates) {
    if (access(path, X_OK) == 0) return path;
  }
  return {};
}

#else

// A Windows program under Wine cannot start nginx, a Linux program: the test
// fixture runs tests/nginx_launcher.sh, which starts and stops servers asked
// for in its spool folder, named by JICHUAN_NGINX_SPOOL.
std::filesystem::path LauncherSpool() {
  const char* spool = std::getenv("JICHUAN_NGINX_SPOOL");
  return spool == nullptr ? std::filesystem::path() : std::filesystem::path(spool);
}

// The error_code overload makes a path that cannot be examined count as absent instead of throwing
// in the middle of a polling loop.
bool Exists(const std::filesystem::path& path) {
  std::error_code ignored;
  return std::filesystem::exists(path, ignored);
}

// The temporary stream creates the file empty and closes it by the end of the statement.
void Touch(const std::filesystem::path& path) { std::ofstream(path, std::ios::binary).flush(); }

#endif

}  // namespace

#ifndef _WIN32

bool NginxServer::Available() { return !NginxBinary().empty(); }

std::filesystem::path NginxServer::MakeFolder() {
  // mkdtemp replaces the six X's in place and creates the folder in the same step, so the name has
  // to be in a writable string.
  std::string pattern = (std::filesystem::temp_directory_path() / "jichuan-nginx-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("nginx: no temporary folder");
  return pattern;
}

#else

bool NginxServer::Available() {
  return !LauncherSpool().empty() && Exists(LauncherSpool() / "launcher.pid");
}

std::filesystem::path NginxServer::MakeFolder() {
  // The process id keeps test programs apart and the counter keeps servers within one program
  // apart: process 412 makes "server-412-0", then "server-412-1".
  static std::atomic<int> made{0};
  const std::filesystem::path dir =
      LauncherSpool() / ("server-" + std::to_string(_getpid()) + "-" + std::to_string(made++));
  std::filesystem::create_directories(dir);
  return dir;
}

#endif

NginxServer::NginxServer(const std::string& server_directives, NginxOptions options)
    : options_(options) {
  dir_ = MakeFolder();
  root_ = dir_ / "www";
  std::filesystem::create_directories(root_);
  if (StartOnUnusedPort([&] { return TryStart(server_directives); })) return;
  // The log lies in the folder, so it is read before the folder goes. The folder must be removed
  // here because the destructor does not run when a constructor throws.
  const std::string log = ErrorLog();
  std::filesystem::remove_all(dir_);
  throw std::runtime_error("nginx did not start:\n" + log);
}

NginxServer::~NginxServer() {
  Stop();
  // An error in removing the folder is dropped, since an exception leaving a destructor would end
  // the program.
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

std::string NginxServer::Address(const std::string& rest) const {
  return (options_.tls ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_) + rest;
}

// nginx logs a request at its end, so the start is the end less the duration: "1000.500 0.200 /a"
// gives 1000.300 and "/a". A log that cannot be opened gives an empty list.
std::vector<LoggedRequest> NginxServer::RequestLog() const {
  std::vector<LoggedRequest> requests;
  std::ifstream log(dir_ / "requests.log");
  double end = 0, took = 0;
  std::string target;
  while (log >> end >> took >> target) requests.push_back({end - took, target});
  return requests;
}

// The path must not begin with a root: joining an absolute path would drop root_ and write outside
// it.
void NginxServer::WriteFile(const std::string& relative_path, const std::string& bytes) const {
  const std::filesystem::path path = root_ / relative_path;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

bool NginxServer::TryStart(const std::string& server_directives) {
  port_ = UnusedLoopbackPort();  // a lost race is retried with another port
  const std::filesystem::path config_path = dir_ / "nginx.conf";
  // Written anew for each try, as the port is part of it. The temporary stream is closed at the
  // end of the statement, so nginx finds the file whole.
  std::ofstream(config_path) << Config(dir_, root_, port_, server_directives, options_);

  if (!Launch(config_path)) return false;
  if (WaitAccepting()) return true;
  // Needed after a time-out, when the server may still be running. If it ended on its own, pid_ is
  // already -1 and this does nothing.
  Stop();
  return false;
}

bool NginxServer::WaitAccepting() {
  const auto give_up = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < give_up) {
    // Asked before the connection is tried: when another process holds the port, that process
    // would accept and pass for this server.
    if (Exited()) {  // bad config or port taken
      pid_ = -1;
      return false;
    }
    if (LoopbackAccepts(port_)) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

#ifndef _WIN32

bool NginxServer::Launch(const std::filesystem::path& config_path) {
  // Tied to the test, so a test that crashes leaves no server behind.
  pid_ = SpawnTiedChild({NginxBinary(), "-p", dir_.string() + "/", "-c", config_path.string(), "-g",
                         "daemon off; master_process off;"});
  // "daemon off" and "master_process off" keep nginx a single foreground process, so this id is
  // the server itself and not a parent that has already left.
  return pid_ > 0;
}

bool NginxServer::Exited() { return ChildExited(pid_); }

void NginxServer::Stop() {
  if (pid_ <= 0) return;
  StopChild(pid_);
  pid_ = -1;
}

#else

bool NginxServer::Launch(const std::filesystem::path& /*config_path*/) {
  // A retry uses the same folder. An "exited" left from the previous port would make Exited() true
  // at once, so old markers go before the new "start" appears.
  for (const char* left : {"start", "pid", "stop", "stopped", "exited"}) {
    std::filesystem::remove(dir_ / left);
  }
  Touch(dir_ / "start");
  // Not a real process id, just a positive value that lets Stop() act.
  pid_ = 1;
  return true;
}

bool NginxServer::Exited() { return Exists(dir_ / "exited"); }

void NginxServer::Stop() {
  if (pid_ <= 0) return;
  Touch(dir_ / "stop");
  // Waits for the launcher's answer so that the folder is not removed under a running server, but
  // for at most 10 seconds, so a launcher that is gone cannot hang the tests.
  const auto give_up = std::chrono::steady_clock::now() + 10s;
  while (!Exists(dir_ / "stopped") && !Exists(dir_ / "exited") &&
         std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(10ms);
  }
  pid_ = -1;
}

#endif

std::string NginxServer::ErrorLog() const { return ReadWholeFile(dir_ / "error.log"); }

}  // namespace jichuan::test_support
