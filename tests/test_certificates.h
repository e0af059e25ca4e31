// A certificate authority and a server certificate made for one test with
// Debian's openssl (tests/make_test_certificates.sh), in a folder removed
// afterwards. A Windows test program under Wine cannot run openssl, a Linux
// program: there tests/nginx_launcher.sh, which CTest runs around the tests
// and names by JICHUAN_NGINX_SPOOL, makes them on request.
#pragma once

#include <filesystem>
#include <string>

namespace jichuan::test_support {

class TestCertificates {
 public:
  // True when the certificates can be made (tests skip otherwise): openssl
  // is installed, or on Windows the launcher runs.
  static bool Available();

  // Makes an authority and a certificate it signs for `server_names`, an
  // openssl subjectAltName value such as "DNS:localhost,IP:127.0.0.1".
  // Throws std::runtime_error with openssl's words when it fails.
  explicit TestCertificates(const std::string& server_names);
  ~TestCertificates();
  TestCertificates(const TestCertificates&) = delete;
  TestCertificates& operator=(const TestCertificates&) = delete;

  // The files, named with "/" as a Linux program (nginx) reads them and as
  // Wine maps them for a Windows one.
  std::filesystem::path AuthorityFile() const { return dir_ / "ca.pem"; }
  std::filesystem::path ServerCertificateFile() const { return dir_ / "server.pem"; }
  std::filesystem::path ServerKeyFile() const { return dir_ / "server.key"; }

  // The nginx directives that serve the server certificate.
  std::string NginxDirectives() const;

 private:
  static std::filesystem::path MakeFolder();
  void Make(const std::string& server_names) const;

  std::filesystem::path dir_;
};

}  // namespace jichuan::test_support
