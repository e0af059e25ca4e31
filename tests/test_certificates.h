// A certificate authority and a server certificate made for one test with
// Debian's openssl, in a temporary folder removed afterwards.
#pragma once

#include <filesystem>
#include <string>

namespace jichuan::test_support {

class TestCertificates {
 public:
  // True when the openssl program can be found (tests skip without it).
  static bool Available();

  // Makes an authority and a certificate it signs for `server_names`, an
  // openssl subjectAltName value such as "DNS:localhost,IP:127.0.0.1".
  // Throws std::runtime_error when openssl fails.
  explicit TestCertificates(const std::string& server_names);
  ~TestCertificates();
  TestCertificates(const TestCertificates&) = delete;
  TestCertificates& operator=(const TestCertificates&) = delete;

  std::filesystem::path AuthorityFile() const { return dir_ / "ca.pem"; }
  std::filesystem::path ServerCertificateFile() const { return dir_ / "server.pem"; }
  std::filesystem::path ServerKeyFile() const { return dir_ / "server.key"; }

  // The nginx directives that serve the server certificate.
  std::string NginxDirectives() const;

 private:
  std::filesystem::path dir_;
};

}  // namespace jichuan::test_support
