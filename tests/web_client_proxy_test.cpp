// jichuan-search's fetch through a real proxy (tinyproxy) to a real nginx:
// http addresses forwarded in absolute form, https ones through a CONNECT
// tunnel, the proxy's credentials, and refusals naming the proxy.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fetch/web/proxy_channel.h"
#include "fetch/web/web_client.h"
#include "tests/nginx_server.h"
#include "tests/test_certificates.h"
#include "tests/tinyproxy_server.h"

namespace jichuan {
namespace {

using test_support::NginxOptions;
using test_support::NginxServer;
using test_support::TestCertificates;
using test_support::TinyproxyOptions;
using test_support::TinyproxyServer;

constexpr char kPage[] = "<html><h3 class=\"t\"><a href=\"http://example.com/1\">one</a></h3>\n";
// nginx fills $http_via from the request's Via field and leaves it empty when there is none, so
// the body of /via shows whether a proxy passed the request on in HTTP.
constexpr char kSite[] = R"(
  default_type text/html;
  location = /s { alias @ROOT@/page.html; }
  location = /via { default_type text/plain; return 200 "$http_via"; }
)";

bool Holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// An origin of each kind, with a proxy started per test.
class ProxyTest : public ::testing::Test {
 protected:
  // Only the origins start here. The proxy waits for StartProxy because its options may need the
  // port of secure_, which exists only once that server does. GTEST_SKIP leaves SetUp at once and
  // the test body does not run, so the members stay null then.
  void SetUp() override {
    if (!NginxServer::Available()) GTEST_SKIP() << "nginx is not installed";
    if (!TinyproxyServer::Available()) GTEST_SKIP() << "tinyproxy is not installed";
    if (!TestCertificates::Available()) GTEST_SKIP() << "openssl is not installed";
    // The certificate names localhost alone, which is why SecureAddress uses that name and not
    // 127.0.0.1.
    certificates_ = std::make_unique<TestCertificates>("DNS:localhost");
    plain_ = std::make_unique<NginxServer>(kSite, NginxOptions{.log_requests = true});
    secure_ = std::make_unique<NginxServer>(certificates_->NginxDirectives() + kSite,
                                            NginxOptions{.tls = true, .log_requests = true});
    plain_->WriteFile("page.html", kPage);
    secure_->WriteFile("page.html", kPage);
  }

  // Must come before Settings() and ProxyName(), which both read the port from proxy_.
  void StartProxy(TinyproxyOptions options) { proxy_ = std::make_unique<TinyproxyServer>(options); }
  // connect_port is the port the proxy lets CONNECT reach; a tunnel to another one is refused, as
  // TunnelToAPortItDoesNotAllowIsRefused shows.
  TinyproxyOptions TunnelsToTheSecureOrigin() const {
    return TinyproxyOptions{.connect_port = secure_->Port(), .basic_auth = std::nullopt};
  }

  // Sends both schemes to the one proxy, so a test picks forwarding or a tunnel just by the
  // address it fetches. Credentials are written user:password.
  WebClientSettings Settings(std::optional<std::string> credentials = std::nullopt) const {
    WebClientSettings settings;
    settings.bounds.connect = std::chrono::seconds(10);
    settings.bounds.idle_read = std::chrono::seconds(10);
    settings.user_agent = "jichuan-test/1.0";
    // Without the test authority the origin's certificate would be refused inside the tunnel.
    settings.extra_authority_file = certificates_->AuthorityFile().string();
    const ProxyAddress proxy{"127.0.0.1", proxy_->Port(), std::move(credentials)};
    settings.proxies.for_http = proxy;
    settings.proxies.for_https = proxy;
    return settings;
  }

  ByteText PlainAddress(const std::string& path) const { return ByteText(plain_->Address(path)); }
  ByteText SecureAddress(const std::string& path) const {
    return ByteText("https://localhost:" + std::to_string(secure_->Port()) + path);
  }
  std::string ProxyName() const { return "127.0.0.1:" + std::to_string(proxy_->Port()); }

  // Members go in reverse order: the proxy first, then the origins, and last the certificates that
  // secure_ was set up with.
  std::unique_ptr<TestCertificates> certificates_;
  std::unique_ptr<NginxServer> plain_;
  std::unique_ptr<NginxServer> secure_;
  std::unique_ptr<TinyproxyServer> proxy_;
};

TEST_F(ProxyTest, HttpIsForwardedInAbsoluteForm) {
  StartProxy({});
  const WebClient client(Settings());
  EXPECT_EQ(client.FetchPage(PlainAddress("/s")), ByteText(kPage));
  // The proxy names itself in Via when it forwards.
  EXPECT_TRUE(Holds(client.FetchPage(PlainAddress("/via")).Bytes(), "tinyproxy"));
  // Absolute form puts the whole address in the request line the proxy gets, while the origin's
  // log below shows just the path.
  EXPECT_TRUE(Holds(proxy_->Log(), "GET " + plain_->Address("/s") + " HTTP/1.1")) << proxy_->Log();
  ASSERT_EQ(plain_->RequestLog().size(), 2u);
  EXPECT_EQ(plain_->RequestLog()[0].target, "/s");
}

TEST_F(ProxyTest, HttpsGoesThroughATunnel) {
  StartProxy(TunnelsToTheSecureOrigin());
  const WebClient client(Settings());
  EXPECT_EQ(client.FetchPage(SecureAddress("/s")), ByteText(kPage));
  // Inside the tunnel the proxy sees nothing of the request: no Via.
  EXPECT_EQ(client.FetchPage(SecureAddress("/via")), ByteText());
  EXPECT_TRUE(
      Holds(proxy_->Log(), "CONNECT localhost:" + std::to_string(secure_->Port()) + " HTTP/1.1"))
      << proxy_->Log();
  ASSERT_EQ(secure_->RequestLog().size(), 2u);
  EXPECT_EQ(secure_->RequestLog()[0].target, "/s");
}

TEST_F(ProxyTest, ListedHostGoesStraight) {
  StartProxy({});
  WebClientSettings settings = Settings();
  // The proxy is still set for both schemes, so the list alone keeps these fetches away from it,
  // and its log has to stay without either request.
  settings.proxies.no_proxy = ReadNoProxyList("localhost, 127.0.0.1");
  const WebClient client(settings);
  EXPECT_EQ(client.FetchPage(PlainAddress("/s")), ByteText(kPage));
  EXPECT_EQ(client.FetchPage(SecureAddress("/s")), ByteText(kPage));
  EXPECT_FALSE(Holds(proxy_->Log(), "GET http://")) << proxy_->Log();
  EXPECT_FALSE(Holds(proxy_->Log(), "CONNECT localhost")) << proxy_->Log();
}

TEST_F(ProxyTest, TunnelToAPortItDoesNotAllowIsRefused) {
  // The proxy allows tunnels to the plain origin's port, so CONNECT to the port of secure_ gets a
  // 403.
  StartProxy(TinyproxyOptions{.connect_port = plain_->Port(), .basic_auth = std::nullopt});
  try {
    WebClient(Settings()).FetchPage(SecureAddress("/s"));
    ADD_FAILURE() << "no failure";
  } catch (const ProxyRefusalFailure& failure) {
    EXPECT_EQ(failure.StatusCode(), 403);
    EXPECT_TRUE(failure.Message().View().starts_with("the proxy " + ProxyName() +
                                                     " answered CONNECT with 403"))
        << failure.Message().Bytes();
  }
}

struct CredentialsCase {
  const char* name;
  std::optional<std::string> credentials;
  bool secure;
  const char* refusal;  // after "the proxy 127.0.0.1:PORT "; null when served
};

TEST_F(ProxyTest, CredentialsAreAskedFor) {
  // The proxy's option parts name and password by a blank, the client's credentials by a colon.
  // The tunnel's port is allowed, so a refusal here comes from the credentials.
  StartProxy({.connect_port = secure_->Port(), .basic_auth = "analyst s3cret"});
  const CredentialsCase cases[] = {
      {"HttpWithout", std::nullopt, false, "answered with 407 Proxy Authentication Required"},
      {"HttpsWithout", std::nullopt, true,
       "answered CONNECT with 407 Proxy Authentication Required"},
      // tinyproxy answers wrong credentials with 401.
      {"HttpsWrong", "analyst:guess", true, "answered CONNECT with 401 Unauthorized"},
      {"HttpRight", "analyst:s3cret", false, nullptr},
      {"HttpsRight", "analyst:s3cret", true, nullptr},
  };
  for (const CredentialsCase& c : cases) {
    const WebClient client(Settings(c.credentials));
    const ByteText address = c.secure ? SecureAddress("/s") : PlainAddress("/s");
    try {
      // A refusal leaves this line by exception, so the next check runs only for a page that was
      // served, and fails the case if a refusal was expected.
      EXPECT_EQ(client.FetchPage(address), ByteText(kPage)) << c.name;
      EXPECT_EQ(c.refusal, nullptr) << c.name << ": served";
    } catch (const ProxyRefusalFailure& failure) {
      // Stops the test before a null refusal would be added to the expected text below.
      ASSERT_NE(c.refusal, nullptr) << c.name << ": " << failure.Message().Bytes();
      EXPECT_EQ(failure.Message().Bytes(), "the proxy " + ProxyName() + " " + c.refusal) << c.name;
    }
  }
}

}  // namespace
}  // namespace jichuan
