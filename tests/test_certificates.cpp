#include "tests/test_certificates.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace jichuan::test_support {
namespace {

constexpr const char* kOpenssl = "/usr/bin/openssl";

void RunOpenssl(const std::filesystem::path& dir, const std::string& arguments) {
  const std::string command =
      "cd '" + dir.string() + "' && " + kOpenssl + " " + arguments + " >>openssl.log 2>&1";
  if (std::system(command.c_str()) != 0) {
    std::ifstream log(dir / "openssl.log");
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    throw std::runtime_error("openssl " + arguments + " failed:\n" + text);
  }
}

}  // namespace

bool TestCertificates::Available() { return access(kOpenssl, X_OK) == 0; }

TestCertificates::TestCertificates(const std::string& server_names) {
  std::string pattern = (std::filesystem::temp_directory_path() / "jichuan-tls-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("tls: no temporary folder");
  dir_ = pattern;
  std::ofstream(dir_ / "server.ext") << "subjectAltName=" << server_names << "\n"
                                     << "basicConstraints=CA:FALSE\n";
  const std::string key = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
  try {
    RunOpenssl(dir_, "req -x509" + key +
                         " -keyout ca.key -out ca.pem -days 2 -subj '/CN=jichuan test authority'");
    RunOpenssl(dir_, "req" + key + " -keyout server.key -out server.csr -subj '/CN=jichuan test'");
    RunOpenssl(dir_,
               "x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2"
               " -extfile server.ext -out server.pem");
  } catch (...) {
    std::filesystem::remove_all(dir_);
    throw;
  }
}

TestCertificates::~TestCertificates() {
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

std::string TestCertificates::NginxDirectives() const {
  return "ssl_certificate " + ServerCertificateFile().string() + ";\nssl_certificate_key " +
         ServerKeyFile().string() + ";\n";
}

}  // namespace jichuan::test_support
