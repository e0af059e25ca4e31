// jichuan-search's https runs against a real nginx with a test authority:
// over OpenSSL (through jichuan-search-tls) on Linux, Schannel on Windows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "tests/nginx_server.h"
#include "tests/program_run.h"
#include "tests/test_certificates.h"
#include "tests/test_folder.h"

namespace jichuan {
namespace {

namespace fs = std::filesystem;
using test_support::NginxOptions;
using test_support::NginxServer;
using test_support::ProcessResult;
using test_support::RunIn;
using test_support::TestCertificates;
using test_support::TestFolder;

constexpr char kSite[] = R"(
  default_type "text/html; charset=utf-8";
  location = /s { try_files /s/$arg_wd/$arg_pn.html /s/$arg_wd/page.html =404; }
)";

class CliHttpsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!NginxServer::Available()) GTEST_SKIP() << "nginx is not installed";
    if (!TestCertificates::Available()) GTEST_SKIP() << "openssl is not installed";
    dir_ = TestFolder("cli_https_");
    certificates_ = std::make_unique<TestCertificates>("DNS:localhost");
    nginx_ = std::make_unique<NginxServer>(certificates_->NginxDirectives() + kSite,
                                           NginxOptions{.tls = true});
    nginx_->WriteFile(
        "s/kw/page.html",
        "<html><body><h3 class=\"t\"><a href=\"https://a/1\">secure</a></h3></body></html>\n");
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  std::string Engine() const {
    return "https://localhost:" + std::to_string(nginx_->Port()) + "/s?wd=";
  }

  fs::path dir_;
  std::unique_ptr<TestCertificates> certificates_;
  std::unique_ptr<NginxServer> nginx_;
};

TEST_F(CliHttpsTest, SearchesOverTlsTrustingTheGivenAuthority) {
  const ProcessResult result =
      RunIn(dir_, JICHUAN_SEARCH_BINARY,
            {"--engine", Engine(), "--cacert", certificates_->AuthorityFile().string(), "kw"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "secure\thttps://a/1\n");
}

TEST_F(CliHttpsTest, UnknownAuthorityIsAFailureNamingTheReason) {
#ifdef _WIN32
  constexpr char kUnknownAuthority[] = "unknown certificate authority";
#else
  constexpr char kUnknownAuthority[] = "unable to get local issuer certificate";
#endif
  const ProcessResult result = RunIn(dir_, JICHUAN_SEARCH_BINARY, {"--engine", Engine(), "kw"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(result.err.starts_with("Secure connection to localhost failed: ")) << result.err;
  EXPECT_NE(result.err.find(kUnknownAuthority), std::string::npos) << result.err;
}

// The UTF-8 name of `path`, as a command line gives it.
std::string Utf8Name(const fs::path& path) {
  const std::u8string name = path.u8string();
  return std::string(name.begin(), name.end());
}

// A Chinese --cacert name reaches the file whatever the system's code page,
// and a failure names it as given.
TEST_F(CliHttpsTest, ChineseAuthorityFileNameIsReadAndNamed) {
  const fs::path authority = dir_ / fs::path(u8"测试证书.pem");
  fs::copy_file(certificates_->AuthorityFile(), authority);
  const ProcessResult trusted = RunIn(
      dir_, JICHUAN_SEARCH_BINARY, {"--engine", Engine(), "--cacert", Utf8Name(authority), "kw"});
  EXPECT_EQ(trusted.status, 0) << trusted.err;
  EXPECT_EQ(trusted.out, "secure\thttps://a/1\n");

  // It passes the check for a certificate, which only the TLS reading refuses.
  const fs::path broken = dir_ / fs::path(u8"坏的证书.pem");
  std::ofstream(broken, std::ios::binary)
      << "-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n";
  const ProcessResult refused = RunIn(dir_, JICHUAN_SEARCH_BINARY,
                                      {"--engine", Engine(), "--cacert", Utf8Name(broken), "kw"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_NE(
      refused.err.find("Cannot read the certificate authority file " + Utf8Name(broken) + ": "),
      std::string::npos)
      << refused.err;
}

#ifndef _WIN32
// On Linux jichuan-search itself has no TLS: an https run succeeds above only
// because it is handed to jichuan-search-tls in the same folder.
TEST_F(CliHttpsTest, WithoutItsTlsProgramBesideHttpsIsRefused) {
  fs::create_directories(dir_ / "alone");
  const fs::path alone = dir_ / "alone" / "jichuan-search";
  fs::copy_file(JICHUAN_SEARCH_BINARY, alone);
  const ProcessResult result =
      RunIn(dir_, alone,
            {"--engine", Engine(), "--cacert", certificates_->AuthorityFile().string(), "kw"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "This build has no TLS: " + Engine() + "kw cannot be asked.\n");
}
#endif

}  // namespace
}  // namespace jichuan
