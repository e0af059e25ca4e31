// Requests through a scripted proxy: the exact bytes a proxy is sent, and
// proxies that refuse, break off or are not there, each failure naming the
// proxy.
#include "fetch/web/proxy_channel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "fetch/web/web_client.h"
#include "tests/loopback_port.h"
#include "tests/scripted_server.h"

namespace jichuan {
namespace {

using namespace std::chrono_literals;
using test_support::Reply;
using test_support::ScriptedReply;
using test_support::ScriptedServer;
using test_support::UnusedLoopbackPort;

// The Content-Length of 4 is the exact size of "body", so the reply is complete by its own count;
// a longer or shorter body needs the number changed with it.
constexpr char kOk[] = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nbody";

// Fills host, port and credentials in that order. The credentials are plain "user:password" text;
// turning them into a header is left to the code under test.
ProxyAddress Loopback(uint16_t port, std::optional<std::string> credentials = std::nullopt) {
  return {"127.0.0.1", port, std::move(credentials)};
}

// Start of the expected failure messages. The port is known only at run time, so the tables hold
// the rest of the text and this part, with its closing blank, goes in front.
std::string Named(uint16_t port) { return "the proxy 127.0.0.1:" + std::to_string(port) + " "; }

// Sets one proxy for both schemes, so the address asked for alone decides between the http and the
// https route. The user agent is fixed because requests are compared byte for byte, and the 5 s
// bounds limit how long a stuck connect or read can hold up the run.
WebClient ClientThrough(const ProxyAddress& proxy) {
  WebClientSettings settings;
  settings.bounds.connect = 5s;
  settings.bounds.idle_read = 5s;
  settings.user_agent = "ua";
  settings.proxies.for_http = proxy;
  settings.proxies.for_https = proxy;
  return WebClient(settings);
}

// A forwarding proxy learns the origin from the request line, so that line must carry the whole
// address and not just "/s?wd=x". The credentials travel as Base64: the 11 bytes of "user:secret"
// become 16 characters, the last one "=" padding.
TEST(ForwardingProxyTest, IsAskedInAbsoluteFormWithItsCredentials) {
  ScriptedServer proxy({Reply(kOk)});
  const WebClient client = ClientThrough(Loopback(proxy.Port(), "user:secret"));
  // Reply must be qualified: the using-declaration above brings in the scripted server's Reply,
  // which hides the one of jichuan in here.
  const jichuan::Reply reply = client.Exchange(ByteText("http://origin.example:8080/s?wd=x"));
  EXPECT_EQ(reply.body, ByteText("body"));
  EXPECT_EQ(proxy.Received(0),
            "GET http://origin.example:8080/s?wd=x HTTP/1.1\r\n"
            "Host: origin.example\r\n"
            "Accept: text/html, */*\r\n"
            "User-Agent: ua\r\n"
            "Proxy-Authorization: Basic dXNlcjpzZWNyZXQ=\r\n"
            "\r\n");
}

TEST(ForwardingProxyTest, ListedHostGoesStraight) {
  ScriptedServer origin({Reply(kOk)});
  WebClientSettings settings;
  // Nobody listens on this port, so a request that wrongly went to the proxy would fail rather
  // than pass unnoticed.
  settings.proxies.for_http = Loopback(UnusedLoopbackPort());
  settings.proxies.no_proxy = ReadNoProxyList("127.0.0.1");
  EXPECT_EQ(WebClient(settings).FetchPage(ByteText(origin.Address("/s"))), ByteText("body"));
  EXPECT_TRUE(origin.Received(0).starts_with("GET /s HTTP/1.1\r\n"));
}

struct ForwardFailureCase {
  const char* name;
  ScriptedReply reply;
  const char* message;  // after "the proxy 127.0.0.1:PORT "
};

TEST(ForwardingProxyTest, FailuresNameTheProxy) {
  // The second case promises 10 body bytes and sends 2 before closing, so the reply can't be
  // completed. The third has a status line whose code is no number.
  const ForwardFailureCase cases[] = {
      {"AuthenticationRequired",
       Reply("HTTP/1.1 407 Proxy Authentication Required\r\nContent-Length: 0\r\n\r\n"),
       "answered with 407 Proxy Authentication Required"},
      {"ClosedMidAnswer", Reply("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nbo"),
       "broke off the exchange: Connection Closed Gracefully."},
      {"NotHttp", Reply("HTTP/1.1 abc\r\n\r\n"),
       "gave a malformed answer: 'abc' is not a valid integer value"},
  };
  for (const ForwardFailureCase& c : cases) {
    ScriptedServer proxy({c.reply});
    try {
      ClientThrough(Loopback(proxy.Port())).Exchange(ByteText("http://origin.example/s"));
      // ADD_FAILURE records the failure and lets the loop go on; FAIL would return from the test
      // and leave the later cases unrun.
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.Message().Bytes(), Named(proxy.Port()) + c.message) << c.name;
    }
  }
}

// Other refusals are the host's answers, passed on as they came.
TEST(ForwardingProxyTest, OtherStatusesAreTheHostsReplies) {
  // Unlike the 407 above, a 502 makes Exchange return normally, with the code in the reply,
  // instead of throwing.
  ScriptedServer proxy({Reply("HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n")});
  EXPECT_EQ(ClientThrough(Loopback(proxy.Port()))
                .Exchange(ByteText("http://origin.example/s"))
                .status.code,
            502);
}

TEST(ProxyConnectFailureTest, NobodyListeningIsARefusedConnection) {
  // Connecting itself fails, before a request or a CONNECT could be sent, so both schemes expect
  // the same text. Credentials are set so that the exact comparison would also catch them leaking
  // into the message.
  const uint16_t port = UnusedLoopbackPort();
  for (const char* address : {"http://origin.example/s", "https://origin.example/s"}) {
    try {
      ClientThrough(Loopback(port, "user:secret")).Exchange(ByteText(address));
      ADD_FAILURE() << address << ": no failure";
    } catch (const Failure& failure) {
      // In a build without TLS the https address is refused before any connection.
      if (dynamic_cast<const SecureChannelFailure*>(&failure) != nullptr) continue;
      EXPECT_EQ(failure.Message().Bytes(), Named(port) + "refused the connection") << address;
    }
  }
}

class TunnelTest : public ::testing::Test {
 protected:
  // Makes an absolute deadline counted from this call. Call it right where Connect is called: one
  // taken before a loop would be used up by the earlier cases.
  static ProxyChannel::Clock::time_point Within(std::chrono::milliseconds bound) {
    return ProxyChannel::Clock::now() + bound;
  }
};

TEST_F(TunnelTest, AsksWithConnectAndLeavesTheHostsBytes) {
  // The head may end its lines with CRLF or a bare LF, and a status of class 2 other than 200
  // opens the tunnel too. HELLO follows the blank line in the same reply, so a channel that reads
  // past the head must still hand those bytes over.
  const struct {
    const char* name;
    const char* answer;
  } cases[] = {
      {"CrLf", "HTTP/1.1 200 Connection established\r\nProxy-agent: x\r\n\r\nHELLO"},
      {"BareLf", "HTTP/1.0 200 OK\n\nHELLO"},
      {"AnyClassTwo", "HTTP/1.1 204 Tunnel\r\n\r\nHELLO"},
  };
  for (const auto& c : cases) {
    ScriptedServer proxy({Reply(c.answer)});
    ProxyChannel channel(Loopback(proxy.Port(), "u:p"), ProxyChannel::Use::kTunnel, "ua");
    channel.Connect("origin.example", 443, Within(5s));
    // The buffer is larger than the 5 expected bytes, so a stray byte left over from the head
    // would show up in the comparison.
    std::string rest(16, '\0');
    rest.resize(channel.ReadSome(rest.data(), rest.size()));
    EXPECT_EQ(rest, "HELLO") << c.name;
    EXPECT_EQ(proxy.Received(0),
              "CONNECT origin.example:443 HTTP/1.1\r\n"
              "Host: origin.example:443\r\n"
              "User-Agent: ua\r\n"
              "Proxy-Authorization: Basic dTpw\r\n"
              "\r\n")
        << c.name;
  }
}

struct TunnelFailureCase {
  const char* name;
  ScriptedReply reply;
  const char* message;  // after "the proxy 127.0.0.1:PORT "
  // Bounds the silent proxy; the head read a byte at a time takes its time
  // (seconds under Wine).
  std::chrono::milliseconds within = 2s;
};

TEST_F(TunnelTest, FailuresNameTheProxy) {
  // Sends nothing and keeps the connection open, so only the deadline can end the wait; a close
  // would give the "closed the connection" message instead.
  ScriptedReply silent;
  silent.close_after = false;
  // An answer counts only once the blank line ends its head, so a proxy closing after a full 200
  // line fails like one that sent nothing. In NotHttp the line has no second word, hence the empty
  // code text. EndlessHead sends 20 bytes before the x's, so it passes the limit by 20 without
  // ending the head.
  const TunnelFailureCase cases[] = {
      {"Forbidden", Reply("HTTP/1.1 403 Forbidden\r\n\r\n"), "answered CONNECT with 403 Forbidden"},
      {"AuthenticationRequired",
       Reply("HTTP/1.1 407 Proxy Authentication Required\r\nContent-Length: 0\r\n\r\n"),
       "answered CONNECT with 407 Proxy Authentication Required"},
      {"Redirect", Reply("HTTP/1.1 302 Found\r\nLocation: /x\r\n\r\n"),
       "answered CONNECT with 302 Found"},
      {"ClosedAtOnce", Reply(""), "closed the connection before answering CONNECT"},
      {"ClosedMidAnswer", Reply("HTTP/1.1 200 Connection established\r\n"),
       "closed the connection before answering CONNECT"},
      {"NotHttp", Reply("SSH-2.0-OpenSSH\r\n\r\n"),
       "answered CONNECT with no HTTP status: '' is not a valid integer value"},
      {"Silent", silent, "did not answer CONNECT: Socket Error # 10060 Connection timed out."},
      {"EndlessHead", Reply("HTTP/1.1 200 OK\r\nX: " + std::string(kMaxConnectAnswerBytes, 'x')),
       "answered CONNECT with a head of more than 16384 bytes", 60s},
  };
  for (const TunnelFailureCase& c : cases) {
    ScriptedServer proxy({c.reply});
    ProxyChannel channel(Loopback(proxy.Port(), "user:secret"), ProxyChannel::Use::kTunnel, "ua");
    try {
      channel.Connect("origin.example", 443, Within(c.within));
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.Message().Bytes(), Named(proxy.Port()) + c.message) << c.name;
      // The comparison above already rules the password out, but only as long as the table's texts
      // do; this check holds even if those are edited.
      EXPECT_EQ(failure.Message().Bytes().find("secret"), std::string::npos) << c.name;
    }
  }
}

TEST_F(TunnelTest, RefusalKeepsTheStatusCode) {
  ScriptedServer proxy({Reply("HTTP/1.1 407 Proxy Authentication Required\r\n\r\n")});
  ProxyChannel channel(Loopback(proxy.Port()), ProxyChannel::Use::kTunnel, "ua");
  try {
    channel.Connect("origin.example", 443, Within(5s));
    ADD_FAILURE() << "no failure";
  } catch (const ProxyRefusalFailure& failure) {
    EXPECT_EQ(failure.StatusCode(), 407);
  }
}

}  // namespace
}  // namespace jichuan
