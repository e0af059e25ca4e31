// jichuan-search's fetch against a real nginx: the User-Agent it sends,
// redirects to the verification page, and TLS with a test authority (OpenSSL,
// or Schannel in the Windows build).
#include "fetch/web/web_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fetch/fetch_failure.h"
#include "tests/loopback_port.h"
#include "tests/nginx_server.h"
#include "tests/scripted_server.h"
#include "tests/test_certificates.h"

namespace jichuan {
namespace {

using test_support::HasIpv6Loopback;
using test_support::NginxOptions;
using test_support::NginxServer;
using test_support::ScriptedReply;
using test_support::ScriptedServer;
using test_support::TestCertificates;

// How each build's TLS words a refused certificate: OpenSSL's reasons, or the
// Schannel channel's own.
#ifdef _WIN32
constexpr char kUnknownAuthority[] = "unknown certificate authority";
constexpr char kWrongAddress[] = "wrong address";
constexpr char kWrongHostName[] = "wrong host name";
#else
constexpr char kUnknownAuthority[] = "unable to get local issuer certificate";
constexpr char kWrongAddress[] = "IP address mismatch";
constexpr char kWrongHostName[] = "hostname mismatch";
#endif

constexpr char kPage[] = "<html><h3 class=\"t\"><a href=\"http://example.com/1\">one</a></h3>\n";
// Has to stay the same as the address /to-verification returns in kSite, since the Exchange test
// compares the two in full.
constexpr char kVerificationLocation[] =
    "https://wappass.baidu.com/static/captcha/tuxing.html?ak=x&backurl=http%3A%2F%2Fwww.baidu.com";

// @ROOT@ and @PORT@ are filled in for the running server. /to-captcha points back at this server,
// so only its path can mark it as verification. /moved leads to a page that exists, so a client
// that followed it would get a success and the test would report that no failure came.
constexpr char kSite[] = R"(
  default_type text/html;
  location = /s { alias @ROOT@/page.html; }
  location = /ua { default_type text/plain; return 200 "$http_user_agent"; }
  location = /to-verification { return 302 "https://wappass.baidu.com/static/captcha/tuxing.html?ak=x&backurl=http%3A%2F%2Fwww.baidu.com"; }
  location = /to-captcha { return 302 http://127.0.0.1:@PORT@/static/captcha/x.html; }
  location = /moved { return 302 http://127.0.0.1:@PORT@/s; }
)";

WebClientSettings Settings(std::string user_agent = "jichuan-test/1.0 (analyst)") {
  WebClientSettings settings;
  settings.bounds.connect = std::chrono::seconds(10);
  settings.bounds.idle_read = std::chrono::seconds(10);
  settings.user_agent = std::move(user_agent);
  return settings;
}

class WebClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!NginxServer::Available()) GTEST_SKIP() << "nginx is not installed";
    nginx_ = std::make_unique<NginxServer>(kSite);
    nginx_->WriteFile("page.html", kPage);
  }
  ByteText Address(const std::string& path) const { return ByteText(nginx_->Address(path)); }

  std::unique_ptr<NginxServer> nginx_;
};

TEST_F(WebClientTest, SendsTheUserAgentItIsGiven) {
  for (const std::string agent : {"jichuan-test/1.0 (analyst)", "Mozilla/5.0 (X11; Linux)"}) {
    EXPECT_EQ(WebClient(Settings(agent)).FetchPage(Address("/ua")), ByteText(agent));
  }
}

TEST_F(WebClientTest, GivesTheBodyOfASuccess) {
  EXPECT_EQ(WebClient(Settings()).FetchPage(Address("/s")), ByteText(kPage));
}

struct RedirectCase {
  const char* name;
  const char* path;
  bool verification;
};

// The type of the exception carries the verdict: each catch checks that the case expected its
// kind, and a fetch that returns at all fails the test.
TEST_F(WebClientTest, RedirectsFailAndVerificationOnesSaySo) {
  const RedirectCase cases[] = {
      {"VerificationHost", "/to-verification", true},
      {"CaptchaPath", "/to-captcha", true},
      {"OrdinaryRedirect", "/moved", false},
  };
  for (const RedirectCase& c : cases) {
    try {
      WebClient(Settings()).FetchPage(Address(c.path));
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const VerificationRedirectFailure& failure) {
      EXPECT_TRUE(c.verification) << c.name;
      // The message holds just the status code and nginx's reason phrase; that verification was
      // asked for is told by the exception's type and its mark.
      EXPECT_EQ(failure.Message(), ByteText("302 Moved Temporarily")) << c.name;
      EXPECT_EQ(failure.Mark().kind, "Location") << c.name;
    } catch (const ReplyFailure& failure) {
      EXPECT_FALSE(c.verification) << c.name;
      EXPECT_EQ(failure.StatusCode(), 302) << c.name;
    }
  }
}

TEST_F(WebClientTest, ExchangeGivesTheRedirectUnjudged) {
  // FetchPage turns this same address into a VerificationRedirectFailure; Exchange hands back the
  // 302 itself with its Location unchanged.
  const Reply reply = WebClient(Settings()).Exchange(Address("/to-verification"));
  EXPECT_EQ(reply.status.code, 302);
  EXPECT_EQ(reply.fields.location, ByteText(kVerificationLocation));
}

// SetUp starts nothing: each test calls Serve with the names its certificate should carry. Address
// and TrustingTheTestAuthority read nginx_ and certificates_, so Serve has to come first.
class WebClientTlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!NginxServer::Available()) GTEST_SKIP() << "nginx is not installed";
    if (!TestCertificates::Available()) GTEST_SKIP() << "openssl is not installed";
  }
  // nginx serving a certificate for `server_names` from a new test authority,
  // on ::1 too where the machine has it.
  void Serve(const std::string& server_names) {
    certificates_ = std::make_unique<TestCertificates>(server_names);
    // The second listener uses the same @PORT@, so Address needs only another host to reach the
    // server over IPv6.
    const std::string on_ipv6 = HasIpv6Loopback() ? "listen [::1]:@PORT@ ssl;\n" : "";
    nginx_ = std::make_unique<NginxServer>(certificates_->NginxDirectives() + on_ipv6 + kSite,
                                           NginxOptions{.tls = true});
    nginx_->WriteFile("page.html", kPage);
  }
  // An IPv6 host has to come in brackets, as [::1], or its colons would run into the port.
  ByteText Address(const std::string& host, const std::string& path) const {
    return ByteText("https://" + host + ":" + std::to_string(nginx_->Port()) + path);
  }
  WebClientSettings TrustingTheTestAuthority() const {
    WebClientSettings settings = Settings();
    settings.extra_authority_file = certificates_->AuthorityFile().string();
    return settings;
  }

  std::unique_ptr<TestCertificates> certificates_;
  std::unique_ptr<NginxServer> nginx_;
};

TEST_F(WebClientTlsTest, FetchesOverTlsWithTheGivenAuthority) {
  Serve("DNS:localhost");
  const WebClient client(TrustingTheTestAuthority());
  EXPECT_EQ(client.FetchPage(Address("localhost", "/s")), ByteText(kPage));
  EXPECT_EQ(client.FetchPage(Address("localhost", "/ua")), ByteText("jichuan-test/1.0 (analyst)"));
  // Many records, which reads split anywhere.
  std::string big;
  // A TLS record carries at most 16,384 bytes of plain text, so 300,000 bytes take at least 19
  // records and the body has to be put together from many reads.
  for (int line = 0; big.size() < 300'000; ++line)
    big += "<p>line " + std::to_string(line) + "</p>\n";
  nginx_->WriteFile("big.html", big);
  EXPECT_EQ(client.FetchPage(Address("localhost", "/big.html")), ByteText(big));
}

// An address, of either family, is checked against the certificate's
// addresses and never sent as a name.
TEST_F(WebClientTlsTest, AnAddressIsCheckedAgainstTheCertificatesAddresses) {
  // The DNS name matches neither address, so a success can come only from the IP entries.
  Serve("DNS:elsewhere.test,IP:127.0.0.1,IP:::1");
  const WebClient client(TrustingTheTestAuthority());
  EXPECT_EQ(client.FetchPage(Address("127.0.0.1", "/s")), ByteText(kPage));
  // Comes after the IPv4 check so that one still runs on a machine without ::1, though the test is
  // then reported as skipped.
  if (!HasIpv6Loopback()) GTEST_SKIP() << "this machine has no IPv6 loopback (::1)";
  EXPECT_EQ(client.FetchPage(Address("[::1]", "/s")), ByteText(kPage));
}

struct RefusalCase {
  const char* name;
  const char* server_names;
  bool trust_test_authority;
  const char* host;
  const char* reason;
};

TEST_F(WebClientTlsTest, RefusedCertificateIsAFailureNamingTheReason) {
  const RefusalCase cases[] = {
      {"UnknownAuthority", "DNS:localhost", false, "localhost", kUnknownAuthority},
      {"AddressNotInTheCertificate", "DNS:localhost", true, "127.0.0.1", kWrongAddress},
      {"Ipv6AddressNotInTheCertificate", "DNS:localhost,IP:127.0.0.1", true, "[::1]",
       kWrongAddress},
      {"HostNotInTheCertificate", "DNS:elsewhere.test,IP:127.0.0.1", true, "localhost",
       kWrongHostName},
  };
  for (const RefusalCase& c : cases) {
    if (std::string_view(c.host) == "[::1]" && !HasIpv6Loopback()) continue;
    Serve(c.server_names);
    const WebClient client(c.trust_test_authority ? TrustingTheTestAuthority() : Settings());
    try {
      client.FetchPage(Address(c.host, "/s"));
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const SecureChannelFailure& failure) {
      const std::string message = failure.Message().Bytes();
      EXPECT_TRUE(message.starts_with(std::string("Secure connection to ") + c.host + " failed: "))
          << c.name << ": " << message;
      EXPECT_NE(message.find(c.reason), std::string::npos) << c.name << ": " << message;
    }
  }
}

// Servers that break off the handshake: the failure comes at once, never at
// the deadline.
struct BrokenHandshakeCase {
  const char* name;
  std::vector<std::string> pieces;
};

TEST(WebClientTlsHandshakeTest, AServerThatBreaksOffTheHandshakeIsAFailure) {
  // The length 6 is given because the string holds a zero byte: built from the bare literal it
  // would end after three bytes.
  const BrokenHandshakeCase cases[] = {
      {"ClosesAtOnce", {}},
      {"ClosesInsideARecord", {std::string("\x16\x03\x03\x00\x40\x02", 6)}},
      {"AnswersInPlainHttp", {"HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n"}},
  };
  for (const BrokenHandshakeCase& c : cases) {
    // The client opens with its handshake and never gets as far as a request, so the server must
    // not wait for one.
    ScriptedServer server({ScriptedReply{.pieces = c.pieces, .wait_for_request = false}});
    WebClientSettings settings = Settings();
    // Kept well above the 20 seconds checked below: a failure that came only at this 30-second
    // bound would fail that check.
    settings.bounds.connect = std::chrono::seconds(30);
    const auto started = std::chrono::steady_clock::now();
    try {
      WebClient(settings).FetchPage(
          ByteText("https://127.0.0.1:" + std::to_string(server.Port()) + "/s"));
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const SecureChannelFailure& failure) {
      EXPECT_TRUE(failure.Message().Bytes().starts_with("Secure connection to 127.0.0.1 failed: "))
          << c.name << ": " << failure.Message().Bytes();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20)) << c.name;
  }
}

TEST(WebClientTlsHandshakeTest, ASilentServerEndsAtTheConnectBound) {
  // Sends nothing and does not close, so it is the client's own bound that has to end the
  // handshake. The idle-read bound stays at 10 seconds, which leaves the connect bound of 500
  // milliseconds as the shorter one.
  ScriptedServer server(
      {ScriptedReply{.pieces = {}, .wait_for_request = false, .close_after = false}});
  WebClientSettings settings = Settings();
  settings.bounds.connect = std::chrono::milliseconds(500);
  try {
    WebClient(settings).FetchPage(
        ByteText("https://127.0.0.1:" + std::to_string(server.Port()) + "/s"));
    ADD_FAILURE() << "no failure";
  } catch (const SocketFailure& failure) {
    // Running out of time is told as a SocketFailure, not a SecureChannelFailure, and with the
    // same code in both builds.
    EXPECT_EQ(failure.Code(), 10060);
  }
}

TEST_F(WebClientTlsTest, UnreadableAuthorityFileIsAFailure) {
  Serve("DNS:localhost");
  WebClientSettings settings = Settings();
  // Serve has a server ready, so the file is what the failure must name. Construction and fetch
  // both stand inside the try, so the test holds whichever of them reads the file.
  settings.extra_authority_file = "/nonexistent/ca.pem";
  try {
    WebClient(settings).FetchPage(Address("localhost", "/s"));
    ADD_FAILURE() << "no failure";
  } catch (const SecureChannelFailure& failure) {
    EXPECT_NE(failure.Message().Bytes().find("/nonexistent/ca.pem"), std::string::npos);
  }
}

}  // namespace
}  // namespace jichuan
