/*
 * A folder is made first, then Make has openssl fill it, and the destructor removes it. On Linux
 * Make runs the script itself and waits for its exit status. On Windows it leaves files in the
 * folder for the launcher and polls for the answer. Either way a failure is thrown with the text
 * of openssl.log.
 */
#include "tests/test_certificates.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#ifdef _WIN32
#include <process.h>

#include <atomic>
#else
#include <unistd.h>
#endif

namespace jichuan::test_support {
namespace {

// Empty when there is no log, as a stream that failed to open yields no characters.
std::string ReadLog(const std::filesystem::path& dir) {
  std::ifstream log(dir / "openssl.log");
  return std::string((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
}

#ifdef _WIN32
bool Exists(const std::filesystem::path& path) {
  // With an error code given, a path that cannot be examined counts as absent instead of throwing.
  std::error_code ignored;
  return std::filesystem::exists(path, ignored);
}

std::filesystem::path LauncherSpool() {
  const char* spool = std::getenv("JICHUAN_NGINX_SPOOL");
  return spool == nullptr ? std::filesystem::path() : std::filesystem::path(spool);
}
#endif

}  // namespace

#ifndef _WIN32

bool TestCertificates::Available() { return access("/usr/bin/openssl", X_OK) == 0; }

std::filesystem::path TestCertificates::MakeFolder() {
  // mkdtemp writes the name it chose over the X's, so the string must be modifiable and holds the
  // folder's path afterwards.
  std::string pattern = (std::filesystem::temp_directory_path() / "jichuan-tls-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("tls: no temporary folder");
  return pattern;
}

void TestCertificates::Make(const std::string& server_names) const {
  // The single quotes keep blanks in the paths from splitting the shell's words, so no value may
  // hold a single quote.
  const std::string command = "'" JICHUAN_SOURCE_DIR "/tests/make_test_certificates.sh' '" +
                              dir_.string() + "' '" + server_names + "'";
  if (std::system(command.c_str()) != 0) {
    throw std::runtime_error("openssl failed for " + server_names + ":\n" + ReadLog(dir_));
  }
}

#else

bool TestCertificates::Available() {
  return !LauncherSpool().empty() && Exists(LauncherSpool() / "launcher.pid");
}

std::filesystem::path TestCertificates::MakeFolder() {
  // The process id keeps test programs apart that share the spool, and the counter keeps apart the
  // folders made within one process.
  static std::atomic<int> made{0};
  const std::filesystem::path dir = LauncherSpool() / ("certificates-" + std::to_string(_getpid()) +
                                                       "-" + std::to_string(made++));
  std::filesystem::create_directories(dir);
  return dir;
}

// The launcher answers a file "make" with "made" or "failed".
void TestCertificates::Make(const std::string& server_names) const {
  // Written and closed before "make" appears, because "make" is the request and the names must be
  // complete by then.
  std::ofstream(dir_ / "names", std::ios::binary) << server_names;
  std::ofstream(dir_ / "make", std::ios::binary).flush();
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!Exists(dir_ / "made")) {
    // A launcher that never answers ends in the same exception as a failed run, after 60 seconds.
    if (Exists(dir_ / "failed") || std::chrono::steady_clock::now() > give_up) {
      throw std::runtime_error("openssl failed for " + server_names + ":\n" + ReadLog(dir_));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

#endif

TestCertificates::TestCertificates(const std::string& server_names) : dir_(MakeFolder()) {
  try {
    Make(server_names);
  } catch (...) {
    // The destructor does not run for an object whose constructor throws, so the folder is removed
    // here. Make has already copied the log into the exception.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
    throw;
  }
}

TestCertificates::~TestCertificates() {
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

std::string TestCertificates::NginxDirectives() const {
  return "ssl_certificate " + ServerCertificateFile().generic_string() + ";\nssl_certificate_key " +
         ServerKeyFile().generic_string() + ";\n";
}

}  // namespace jichuan::test_support
