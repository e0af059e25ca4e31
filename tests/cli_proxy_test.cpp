// The built jichuan-search through a real proxy (tinyproxy) to nginx: --proxy
// and the proxy variables, an https engine handed to the program with TLS
// with its variables kept, the refusals of a proxy or of its address, and a
// scripted proxy's own refusals; an engine and a proxy on the IPv6 loopback.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/loopback_port.h"
#include "tests/nginx_server.h"
#include "tests/program_run.h"
#include "tests/scripted_server.h"
#include "tests/test_certificates.h"
#include "tests/test_folder.h"
#include "tests/tinyproxy_server.h"

namespace jichuan {
namespace {

namespace fs = std::filesystem;
using test_support::NginxOptions;
using test_support::NginxServer;
using test_support::ProcessResult;
using test_support::RunIn;
using test_support::ScriptedServer;
using test_support::TestCertificates;
using test_support::TestFolder;
using test_support::TinyproxyOptions;
using test_support::TinyproxyServer;
using test_support::UnusedLoopbackPort;

constexpr char kPage[] = "<html><h3 class=\"t\"><a href=\"http://example.com/1\">one</a></h3>\n";
constexpr char kRow[] = "one\thttp://example.com/1\n";
constexpr char kSite[] = R"(
  default_type text/html;
  location = /s { alias @ROOT@/page.html; }
)";
constexpr const char* kProxyVariables[] = {"http_proxy",  "HTTP_PROXY", "https_proxy",
                                           "HTTPS_PROXY", "no_proxy",   "NO_PROXY"};

// The proxy variables of this process, and so of the programs it runs, set
// as a case asks and put back afterwards.
class ProxyVariables {
 public:
  explicit ProxyVariables(const std::map<std::string, std::string>& values) {
    for (const char* name : kProxyVariables) {
      const char* old = getenv(name);
      if (old != nullptr) saved_[name] = old;
      unsetenv(name);
    }
    for (const auto& [name, value] : values) setenv(name.c_str(), value.c_str(), 1);
  }
  ~ProxyVariables() {
    for (const char* name : kProxyVariables) unsetenv(name);
    for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
  }
  ProxyVariables(const ProxyVariables&) = delete;
  ProxyVariables& operator=(const ProxyVariables&) = delete;

 private:
  std::map<std::string, std::string> saved_;
};

bool Holds(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class CliProxyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!NginxServer::Available()) GTEST_SKIP() << "nginx is not installed";
    if (!TinyproxyServer::Available()) GTEST_SKIP() << "tinyproxy is not installed";
    if (!TestCertificates::Available()) GTEST_SKIP() << "openssl is not installed";
    dir_ = TestFolder("cli_proxy_");
    certificates_ = std::make_unique<TestCertificates>("DNS:localhost");
    plain_ = std::make_unique<NginxServer>(kSite);
    secure_ = std::make_unique<NginxServer>(certificates_->NginxDirectives() + kSite,
                                            NginxOptions{.tls = true});
    plain_->WriteFile("page.html", kPage);
    secure_->WriteFile("page.html", kPage);
    proxy_ = std::make_unique<TinyproxyServer>(
        TinyproxyOptions{.connect_port = secure_->Port(), .basic_auth = std::nullopt});
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  ProcessResult Run(std::vector<std::string> args) {
    args.insert(args.end(),
                {"--timeout", "10", "--cacert", certificates_->AuthorityFile().string(), "kw"});
    return RunIn(dir_, JICHUAN_SEARCH_BINARY, args);
  }
  std::string PlainEngine() const { return plain_->Address("/s?wd="); }
  std::string SecureEngine() const {
    return "https://localhost:" + std::to_string(secure_->Port()) + "/s?wd=";
  }
  std::string ForwardedLine() const { return "GET " + PlainEngine() + "kw HTTP/1.1"; }
  std::string TunnelLine() const {
    return "CONNECT localhost:" + std::to_string(secure_->Port()) + " HTTP/1.1";
  }

  fs::path dir_;
  std::unique_ptr<TestCertificates> certificates_;
  std::unique_ptr<NginxServer> plain_;
  std::unique_ptr<NginxServer> secure_;
  std::unique_ptr<TinyproxyServer> proxy_;
};

struct ThroughCase {
  const char* name;
  bool secure;
  bool option;           // --proxy; otherwise the variable
  const char* variable;  // with !option
};

// An http engine runs in the program without TLS, an https one in the
// program with TLS it is handed to, the environment kept.
TEST_F(CliProxyTest, EngineIsAskedThroughTheProxy) {
  const ThroughCase cases[] = {
      {"HttpByOption", false, true, nullptr},
      {"HttpsByOption", true, true, nullptr},
      {"HttpByVariable", false, false, "http_proxy"},
      {"HttpsByVariable", true, false, "https_proxy"},
      {"HttpsByUpperVariable", true, false, "HTTPS_PROXY"},
  };
  for (const ThroughCase& c : cases) {
    ProxyVariables variables(
        c.option ? std::map<std::string, std::string>{}
                 : std::map<std::string, std::string>{{c.variable, proxy_->Address()}});
    std::vector<std::string> args = {"--engine", c.secure ? SecureEngine() : PlainEngine()};
    if (c.option) args.insert(args.end(), {"--proxy", proxy_->Address()});
    const std::string log_before = proxy_->Log();
    const ProcessResult result = Run(args);
    EXPECT_EQ(result.status, 0) << c.name << ": " << result.err;
    EXPECT_EQ(result.out, kRow) << c.name;
    const std::string log = proxy_->Log().substr(log_before.size());
    EXPECT_TRUE(Holds(log, c.secure ? TunnelLine() : ForwardedLine())) << c.name << ": " << log;
  }
}

// The variables name a proxy nobody listens on: asked, the run would fail.
TEST_F(CliProxyTest, EmptyOptionOrNoProxyGoStraight) {
  const std::string nobody = "http://127.0.0.1:" + std::to_string(UnusedLoopbackPort());
  const struct {
    const char* name;
    std::map<std::string, std::string> variables;
    std::vector<std::string> args;
  } cases[] = {
      {"EmptyOption", {{"http_proxy", nobody}}, {"--proxy", ""}},
      {"NoProxyLists127", {{"http_proxy", nobody}, {"no_proxy", "localhost,127.0.0.1"}}, {}},
      {"NoProxyWithOption", {{"NO_PROXY", "127.0.0.1"}}, {"--proxy", nobody}},
      {"UpperHttpProxyUnread", {{"HTTP_PROXY", nobody}}, {}},
  };
  for (const auto& c : cases) {
    ProxyVariables variables(c.variables);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--engine", PlainEngine()});
    const ProcessResult result = Run(args);
    EXPECT_EQ(result.status, 0) << c.name << ": " << result.err;
    EXPECT_EQ(result.out, kRow) << c.name;
  }
}

TEST_F(CliProxyTest, FailuresNameTheProxy) {
  ProxyVariables variables({});
  const uint16_t nobody = UnusedLoopbackPort();
  const ProcessResult refused = Run({"--engine", PlainEngine(), "--proxy",
                                     "http://user:secret@127.0.0.1:" + std::to_string(nobody)});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err,
            "the proxy 127.0.0.1:" + std::to_string(nobody) + " refused the connection.\n");

  // The proxy allows tunnels to the secure origin's port only.
  const ProcessResult forbidden = Run(
      {"--engine", plain_->Address("/s?wd=").replace(0, 4, "https"), "--proxy", proxy_->Address()});
  EXPECT_EQ(forbidden.status, 1);
  EXPECT_TRUE(forbidden.err.starts_with("the proxy 127.0.0.1:" + std::to_string(proxy_->Port()) +
                                        " answered CONNECT with 403"))
      << forbidden.err;
}

// A proxy may answer for itself with what an engine could answer too: the
// message says the reply came through the proxy, and not whose it is.
TEST_F(CliProxyTest, RefusedReplyThroughTheProxyIsSaidAsSuch) {
  ProxyVariables variables({});
  for (const char* reply_text :
       {"401 Unauthorized", "502 Bad Gateway", "503 Service Unavailable", "504 Gateway Timeout"}) {
    ScriptedServer proxy({test_support::Reply("HTTP/1.1 " + std::string(reply_text) +
                                              "\r\nContent-Length: 0\r\n\r\n")});
    const ProcessResult result =
        Run({"--engine", "http://engine.invalid/s?wd=", "--proxy", proxy.Address("")});
    EXPECT_EQ(result.status, 1) << reply_text;
    EXPECT_TRUE(Holds(result.err, std::string(reply_text) + " through the proxy 127.0.0.1:" +
                                      std::to_string(proxy.Port()) + "."))
        << result.err;
    EXPECT_TRUE(Holds(proxy.Received(0), "GET http://engine.invalid/s?wd=kw HTTP/1.1"))
        << proxy.Received(0);
  }
}

TEST_F(CliProxyTest, UnusableProxyAddressIsRefusedBeforeAnyRequest) {
  const struct {
    const char* name;
    std::map<std::string, std::string> variables;
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {"Option",
       {},
       {"--proxy", "https://user:secret@127.0.0.1:1"},
       "jichuan-search: --proxy \"https://***@127.0.0.1:1\": the proxy must be an http:// one, "
       "not \"https\""},
      {"Variable",
       {{"https_proxy", "socks5://user:secret@127.0.0.1:1"}},
       {},
       "jichuan-search: the https_proxy variable \"socks5://***@127.0.0.1:1\": the proxy must be "
       "an http:// one, not \"socks5\"\n"},
  };
  for (const auto& c : cases) {
    ProxyVariables variables(c.variables);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--engine", PlainEngine()});
    const ProcessResult result = Run(args);
    EXPECT_EQ(result.status, 2) << c.name;
    EXPECT_TRUE(result.err.starts_with(c.message)) << c.name << ": " << result.err;
    EXPECT_FALSE(Holds(result.err, "secret")) << c.name;
    EXPECT_EQ(result.out, "") << c.name;
  }
}

// The engine's page names the Host the request gave as its one result's title.
constexpr char kHostEchoSite[] = R"(
  listen [::1]:@PORT@;
  default_type text/html;
  location = /s {
    return 200 '<h3 class="t"><a href="http://example.com/1">host $http_host</a></h3>';
  }
)";

struct Ipv6Case {
  const char* name;
  bool engine_on_ipv6;  // the engine's address is [::1]; otherwise 127.0.0.1
  bool proxy;           // through tinyproxy listening on ::1
};

// An IPv6 literal is connected to over IPv6, for the engine and for a proxy;
// its brackets stay in the Host field.
TEST(CliIpv6Test, EngineAndProxyOnTheIpv6Loopback) {
  if (!NginxServer::Available()) GTEST_SKIP() << "nginx is not installed";
  if (!TinyproxyServer::Available()) GTEST_SKIP() << "tinyproxy is not installed";
  if (!test_support::HasIpv6Loopback()) GTEST_SKIP() << "this machine has no IPv6 loopback (::1)";
  const fs::path dir = fs::path(::testing::TempDir()) / ("cli_ipv6_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const NginxServer engine(kHostEchoSite);
  const TinyproxyServer proxy(
      TinyproxyOptions{.connect_port = 0, .basic_auth = std::nullopt, .ipv6 = true});
  const std::string port = std::to_string(engine.Port());
  const Ipv6Case cases[] = {
      {"EngineOnIpv6", true, false},
      {"ProxyOnIpv6", false, true},
  };
  const ProxyVariables no_variables({});
  for (const Ipv6Case& c : cases) {
    const std::string host = c.engine_on_ipv6 ? "[::1]" : "127.0.0.1";
    std::vector<std::string> args = {"--engine",
                                     "http://" + host + ":" + port + "/s?wd=", "--timeout", "10"};
    if (c.proxy) args.insert(args.end(), {"--proxy", proxy.Address()});
    args.push_back("kw");
    const std::string log_before = proxy.Log();
    const ProcessResult result = RunIn(dir, JICHUAN_SEARCH_BINARY, args);
    EXPECT_EQ(result.status, 0) << c.name << ": " << result.err;
    EXPECT_TRUE(result.out.starts_with("host " + host)) << c.name << ": " << result.out;
    const bool proxied =
        Holds(proxy.Log().substr(log_before.size()), "GET " + args[1] + "kw HTTP/1.1");
    EXPECT_EQ(proxied, c.proxy) << c.name << ": " << proxy.Log();
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace jichuan
