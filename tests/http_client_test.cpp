// The fetch against a scripted loopback peer: replies no real server sends,
// the exact request bytes, connection handling and the bounds on waiting.
#include "fetch/http_client.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <string>
#include <vector>

#include "fetch/fetch_failure.h"
#include "search/failure.h"
#include "tests/loopback_port.h"
#include "tests/scripted_server.h"

namespace jichuan {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using namespace std::chrono_literals;
using test_support::LoopbackAddress;
using test_support::Reply;
using test_support::ScriptedReply;
using test_support::ScriptedServer;
using test_support::UnusedLoopbackPort;

// The literals join into one header line with its own CR LF, so ExpectedHead adds just one more to
// close the head.
constexpr char kUserAgentLine[] =
    "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; Maxthon; .NET CLR "
    "1.1.4322)\r\n";

// The complete request as the peer should receive it. The tests compare it for equality, so the
// order, case and spacing of the lines all count, and an extra header would fail them. Host
// carries no port, although the server listens on a port of its own.
std::string ExpectedHead(const std::string& target) {
  return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/html, */*\r\n" +
         kUserAgentLine + "\r\n";
}

ByteText Fetch(HttpClient& client, const std::string& address) {
  return client.FetchPage(ByteText(address));
}

TEST(HttpClientRequest, SameFiveLinesTwiceOverTwoConnections) {
  // Both replies leave the connection open, so the client could reuse it. Two connections are
  // still expected, which is why two replies are scripted.
  ScriptedServer server({Reply("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", false),
                         Reply("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", false)});
  HttpClient client;
  const std::string address = server.Address("/s?ie=gbk&wd=a%20b");
  EXPECT_EQ(Fetch(client, address), ByteText("ok"));
  EXPECT_EQ(Fetch(client, address), ByteText("ok"));
  // Ends the test here if a connection is missing, because the lines below look at both by index.
  ASSERT_EQ(server.ConnectionCount(), 2);
  // The first connection was left open by the reply and closed by the second fetch.
  EXPECT_TRUE(server.WaitClientClosed(0, 5s));
  EXPECT_EQ(server.Received(0), ExpectedHead("/s?ie=gbk&wd=a%20b"));
  EXPECT_EQ(server.Received(1), ExpectedHead("/s?ie=gbk&wd=a%20b"));
}

struct TargetCase {
  const char* name;
  // What follows the host and port in the address; target is what should then stand in the request
  // line.
  const char* address_rest;
  const char* target;
};

class HttpClientTarget : public ::testing::TestWithParam<TargetCase> {};

TEST_P(HttpClientTarget, GoesOutAsWritten) {
  ScriptedServer server({Reply("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n")});
  HttpClient client;
  Fetch(client, server.Address(GetParam().address_rest));
  EXPECT_EQ(server.Received(0), ExpectedHead(GetParam().target));
}

// In the source "a\\b" holds one backslash, which goes out as '/'. In the GBK row 0xD5 0x5C is one
// character whose second byte equals a backslash, so the replacement has to go by character and
// not by byte. Blanks, '?' and '%' in the keyword pass through as they are, and an address with
// nothing after the port asks for "/".
INSTANTIATE_TEST_SUITE_P(
    Table, HttpClientTarget,
    ::testing::Values(TargetCase{"BackslashTurnsToSlash", "/s?ie=gbk&wd=a\\b", "/s?ie=gbk&wd=a/b"},
                      // A GBK character whose second byte is 0x5C goes out unchanged.
                      TargetCase{"GbkTrailByte5CUnchanged", "/s?ie=gbk&wd=\xD5\x5C",
                                 "/s?ie=gbk&wd=\xD5\x5C"},
                      // Chinese keyword bytes raw, nothing percent-encoded by the fetch.
                      TargetCase{"RawGbkAndReservedBytes", "/s?ie=gbk&wd=\xD6\xD0\xCE\xC4 ?%",
                                 "/s?ie=gbk&wd=\xD6\xD0\xCE\xC4 ?%"},
                      TargetCase{"EmptyIsRoot", "", "/"}),
    [](const auto& info) { return std::string(info.param.name); });

// The ways a fetch may end in the table: a body, or one of the three failure types the test
// catches. An exception of another type leaves the test body and fails the test.
enum class Outcome { kBody, kReplyFailure, kMalformed, kClosed };

struct JudgeCase {
  const char* name;
  std::string reply;
  Outcome outcome;
  std::string text;  // the body, the reply text or the malformed text
  // Compared only for kReplyFailure, so the other rows leave it at 0.
  int32_t code = 0;
};

class HttpClientReply : public ::testing::TestWithParam<JudgeCase> {};

TEST_P(HttpClientReply, JudgedAsExpected) {
  const JudgeCase& c = GetParam();
  // The peer closes after this reply. That close ends the body where no length is given, as in
  // Version10ToTheClose, and cuts it short where more was promised, as in BodyCutShort with 3 of
  // 10 bytes.
  ScriptedServer server({Reply(c.reply)});
  HttpClient client;
  const std::string address = server.Address("/s?ie=gbk&wd=x");
  try {
    const ByteText body = Fetch(client, address);
    // Each branch checks that it is the one the row names, so a fetch that ends in the wrong way
    // shows both outcomes in the message.
    EXPECT_EQ(c.outcome, Outcome::kBody);
    EXPECT_EQ(body, ByteText(c.text));
  } catch (const ReplyFailure& failure) {
    EXPECT_EQ(c.outcome, Outcome::kReplyFailure);
    EXPECT_EQ(failure.StatusCode(), c.code);
    EXPECT_EQ(failure.Message(), ByteText(c.text));
  } catch (const MalformedReplyFailure& failure) {
    EXPECT_EQ(c.outcome, Outcome::kMalformed);
    // The expected message is built by the failure type itself from the offending text, so the
    // table need not repeat the wording around it.
    EXPECT_EQ(failure.Message(), MalformedReplyFailure(ByteText(c.text)).Message());
  } catch (const ConnectionClosedFailure&) {
    EXPECT_EQ(c.outcome, Outcome::kClosed);
  }
  // Nothing is retried and no Location is followed.
  EXPECT_EQ(server.ConnectionCount(), 1);
}

// The length of 4 matches "move", so the reply is complete and a failure cannot come from its
// framing. With "200 OK" the Location alone turns a success into a reply failure.
std::string WithLocation(const std::string& status) {
  return "HTTP/1.1 " + status + "\r\nLocation: /elsewhere\r\nContent-Length: 4\r\n\r\nmove";
}

// Chunk sizes 4, 1 and 0 give "abcd", "e" and the end, so "abcde". When a length of 2 stands
// beside chunked, the chunks win and all of "abcd" arrives. The same length given twice counts as
// one, but 2 and 3 are malformed and reported as "2, 3". A 100 reply is skipped and the next one
// judged, while 101 is final and a failure. 2000 is kept whole, not cut to three digits. The
// body's bytes come back as sent, whatever charset the head names.
INSTANTIATE_TEST_SUITE_P(
    Table, HttpClientReply,
    ::testing::Values(
        JudgeCase{"Ok", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", Outcome::kBody,
                  "hello"},
        JudgeCase{"NoReason", "HTTP/1.1 200\r\nContent-Length: 1\r\n\r\nx", Outcome::kBody, "x"},
        JudgeCase{"Created", "HTTP/1.1 201 Created\r\nContent-Length: 1\r\n\r\nx", Outcome::kBody,
                  "x"},
        JudgeCase{"Found", WithLocation("302 Found"), Outcome::kReplyFailure, "302 Found", 302},
        JudgeCase{"OkWithLocation", WithLocation("200 OK"), Outcome::kReplyFailure, "200 OK", 200},
        JudgeCase{"BlankLocationIsNone",
                  "HTTP/1.1 200 OK\r\nLocation:  \r\nContent-Length: 1\r\n\r\nx", Outcome::kBody,
                  "x"},
        JudgeCase{"NotModified", "HTTP/1.1 304 Not Modified\r\n\r\n", Outcome::kReplyFailure,
                  "304 Not Modified", 304},
        JudgeCase{"MultipleChoices", "HTTP/1.1 300 Multiple Choices\r\nContent-Length: 0\r\n\r\n",
                  Outcome::kReplyFailure, "300 Multiple Choices", 300},
        JudgeCase{"NotFound", "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\n<h1>x</h1",
                  Outcome::kReplyFailure, "404 Not Found", 404},
        // The body of a failing reply is read first: cut short, it is a close.
        JudgeCase{"NotFoundCutShort", "HTTP/1.1 404 Not Found\r\nContent-Length: 90\r\n\r\n<h1>",
                  Outcome::kClosed, ""},
        JudgeCase{"Unauthorized", "HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\n\r\n",
                  Outcome::kReplyFailure, "401 Unauthorized", 401},
        JudgeCase{"ServerError", "HTTP/1.1 500 Internal Server Error\r\n\r\nboom",
                  Outcome::kReplyFailure, "500 Internal Server Error", 500},
        JudgeCase{"OddCode", "HTTP/1.1 2000 Odd\r\nContent-Length: 0\r\n\r\n",
                  Outcome::kReplyFailure, "2000 Odd", 2000},
        JudgeCase{"UnrequestedSwitch", "HTTP/1.1 101 Switching Protocols\r\nUpgrade: x\r\n\r\n",
                  Outcome::kReplyFailure, "101 Switching Protocols", 101},
        JudgeCase{"InterimSkipped",
                  "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nx",
                  Outcome::kBody, "x"},
        JudgeCase{"Garbled", "HTTP/1.1 abc\r\n\r\n", Outcome::kMalformed, "abc"},
        JudgeCase{"EmptyStatusLine", "\r\n", Outcome::kMalformed, ""},
        JudgeCase{"Version10ToTheClose", "HTTP/1.0 200 OK\r\n\r\nall of it", Outcome::kBody,
                  "all of it"},
        JudgeCase{
            "Utf8UnderAnotherCharset",
            "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=gbk\r\nContent-Length: 6\r\n\r\n"
            "\xE4\xB8\xAD\xE6\x96\x87",
            Outcome::kBody, "\xE4\xB8\xAD\xE6\x96\x87"},
        JudgeCase{"BodyCutShort", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc",
                  Outcome::kClosed, ""},
        JudgeCase{"HeadCutShort", "HTTP/1.1 200 OK\r\nContent-Le", Outcome::kClosed, ""},
        JudgeCase{
            "Chunked",
            "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nabcd\r\n1\r\ne\r\n0\r\n\r\n",
            Outcome::kBody, "abcde"},
        JudgeCase{"ChunkedBeatsLength",
                  "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nTransfer-Encoding: chunked\r\n\r\n"
                  "4\r\nabcd\r\n0\r\n\r\n",
                  Outcome::kBody, "abcd"},
        JudgeCase{"BadChunkSize",
                  "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nxyz\r\nabc\r\n0\r\n\r\n",
                  Outcome::kMalformed, "xyz"},
        JudgeCase{"SameLengthTwice",
                  "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 2\r\n\r\nab",
                  Outcome::kBody, "ab"},
        JudgeCase{"DifferentLengths",
                  "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nabc",
                  Outcome::kMalformed, "2, 3"},
        JudgeCase{"BareLineFeedHead", "HTTP/1.1 200 OK\nContent-Length: 2\n\nab", Outcome::kBody,
                  "ab"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HttpClientConnection, ClosedRightAfterAccept) {
  ScriptedReply close_at_once;
  // The peer closes without reading a request, so the client meets the close before any reply
  // byte.
  close_at_once.wait_for_request = false;
  ScriptedServer server({close_at_once});
  HttpClient client;
  EXPECT_THROW(Fetch(client, server.Address("/")), ConnectionClosedFailure);
}

struct KeepCase {
  const char* name;
  const char* reply;
  // Whether the client should still hold the connection open after the fetch has returned.
  bool kept;
};

class HttpClientKeep : public ::testing::TestWithParam<KeepCase> {};

TEST_P(HttpClientKeep, ClosedAtOnceOnlyWhenTheReplySaysSo) {
  ScriptedServer server({Reply(GetParam().reply, false)});
  // Has to be alive while the server waits below, because destroying the client closes a kept
  // connection and would spoil the result.
  HttpClient client;
  Fetch(client, server.Address("/"));
  // The wait tells whether the close was seen in time. For a kept connection the time must run out
  // in full, so it is short; for a closed one 5 s is only an upper limit and normally ends early.
  EXPECT_EQ(server.WaitClientClosed(0, GetParam().kept ? 300ms : 5s), !GetParam().kept);
}

// Without a Connection line the version decides: HTTP/1.1 stays open and HTTP/1.0 is closed. The
// value is read without regard to case or the blanks around it, so "  cLoSe " counts as close.
INSTANTIATE_TEST_SUITE_P(
    Table, HttpClientKeep,
    ::testing::Values(
        KeepCase{"Http11", "HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nx", true},
        KeepCase{"Http10", "HTTP/1.0 200 OK\r\nContent-Length: 1\r\n\r\nx", false},
        KeepCase{"ConnectionClose",
                 "HTTP/1.1 200 OK\r\nConnection:  cLoSe \r\nContent-Length: 1\r\n\r\nx", false},
        KeepCase{"ConnectionKeepAlive",
                 "HTTP/1.1 200 OK\r\nConnection: keep-alive\r\nContent-Length: 1\r\n\r\nx", true}),
    [](const auto& info) { return std::string(info.param.name); });

struct FramedCase {
  const char* name;
  const char* reply;
  const char* body;
};

class HttpClientFramedOnOpenConnection : public ::testing::TestWithParam<FramedCase> {};

// The server keeps the connection open and silent after the reply, so a body
// that is not framed where it ends would wait for the idle bound instead.
TEST_P(HttpClientFramedOnOpenConnection, EndsWhereTheFramingSays) {
  ScriptedServer server({Reply(GetParam().reply, false)});
  HttpClient client;
  // Limits how long a wrongly framed body can hold up the test; the fetch then throws and the test
  // fails.
  client.Bounds().idle_read = 5s;
  EXPECT_EQ(Fetch(client, server.Address("/")), ByteText(GetParam().body));
}

// A Transfer-Encoding other than chunked does not hide the Content-Length: both such rows end
// after 3 bytes, and the gzip row gives back "abc" unchanged, with no unpacking tried. In chunked
// bodies a bare LF ends a line as well as CR LF does, and "3 " with its blank is read as 3. A
// first chunk of size 0 gives an empty body, not a failure.
INSTANTIATE_TEST_SUITE_P(
    Table, HttpClientFramedOnOpenConnection,
    ::testing::Values(
        FramedCase{"IdentityWithLength",
                   "HTTP/1.1 200 OK\r\nTransfer-Encoding: identity\r\nContent-Length: 3\r\n\r\nabc",
                   "abc"},
        FramedCase{"GzipWithLength",
                   "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\nContent-Length: 3\r\n\r\nabc",
                   "abc"},
        FramedCase{"ChunkLinesEndedByBareLf",
                   "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\nabc\n0\n\n", "abc"},
        FramedCase{"BlankAfterTheChunkSize",
                   "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3 \r\nabc\r\n0 \r\n\r\n",
                   "abc"},
        FramedCase{"EmptyChunkedBody",
                   "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A hostile head of the shortest lines ends at the head bound, long before
// the server would close.
TEST(HttpClientBounds, HeadOverItsBoundIsOutOfMemory) {
  ScriptedReply endless_head;
  endless_head.pieces = {"HTTP/1.1 200 OK\r\n"};
  std::string lines;
  // 32768 lines of 2 bytes make a piece of 64 KiB, and 24 of those follow the status line. No
  // blank line is among them, so the head never ends by itself.
  for (int i = 0; i < 32 * 1024; ++i) lines += ":\n";
  for (int i = 0; i < 24; ++i) endless_head.pieces.push_back(lines);  // 1.5 MiB
  // With the connection left open, a close cannot end the fetch, which would raise a different
  // failure from the one expected.
  endless_head.close_after = false;
  ScriptedServer server({endless_head});
  HttpClient client;
  client.Bounds().idle_read = 5s;
  EXPECT_THROW(Fetch(client, server.Address("/")), OutOfMemoryFailure);
}

TEST(HttpClientConnection, DestroyingTheClientClosesAKeptConnection) {
  ScriptedServer server({Reply("HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nx", false)});
  {
    // The inner scope destroys the client while the server is still there to see the close.
    HttpClient client;
    Fetch(client, server.Address("/"));
  }
  EXPECT_TRUE(server.WaitClientClosed(0, 5s));
}

// Checks the code as well as the type, which EXPECT_THROW alone cannot do. A fetch that returns
// normally is reported too. The three tests of the waiting bounds expect 10060, the Windows socket
// code for a timeout.
void ExpectSocketFailure(HttpClient& client, const std::string& address, int code) {
  try {
    Fetch(client, address);
    ADD_FAILURE() << "no failure";
  } catch (const SocketFailure& failure) {
    EXPECT_EQ(failure.Code(), code);
  }
}

TEST(HttpClientBounds, SilentServerEndsAtTheIdleBound) {
  // The empty reply on an open connection leaves the client waiting for its first byte.
  ScriptedServer server({Reply("", false)});
  HttpClient client;
  client.Bounds().idle_read = 200ms;
  const auto start = std::chrono::steady_clock::now();
  ExpectSocketFailure(client, server.Address("/"), 10060);
  // A loose limit, far above the 200 ms bound, so that a slow machine does not fail the test.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

TEST(HttpClientBounds, TrickleEndsAtTheWholeBound) {
  ScriptedReply trickle;
  trickle.pieces = {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n"};
  // At 50 ms a piece the whole body would take about 5 s, with bytes arriving steadily all along.
  for (int i = 0; i < 100; ++i) trickle.pieces.push_back("x");
  trickle.pause = 50ms;
  ScriptedServer server({trickle});
  HttpClient client;
  // Each pause of 50 ms is far below this idle bound, so it never runs out. Only the 400 ms bound
  // on the whole fetch can end it, after some eight bytes of the promised 100.
  client.Bounds().idle_read = 1s;
  client.Bounds().whole = 400ms;
  ExpectSocketFailure(client, server.Address("/"), 10060);
}

// A listener that never accepts, with its one-entry queue already taken, lets
// no further connection complete.
TEST(HttpClientBounds, ConnectEndsAtTheConnectBound) {
  asio::io_context io;  // never run: the fillers' connects stay pending
  tcp::acceptor listener(io, tcp::v4());
  // Port 0 lets the system pick a free one; it is read back through local_endpoint() below.
  listener.bind(tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), 0));
  listener.listen(0);
  std::vector<tcp::socket> fillers;
  fillers.reserve(4);  // a socket with a connect pending must not move
  // More connects than the queue can hold are started, so it is full before the client tries.
  for (int i = 0; i < 4; ++i) {
    // The connect begins with this call, not when io runs, so it takes its place in the queue even
    // though its handler is never called.
    fillers.emplace_back(io).async_connect(listener.local_endpoint(),
                                           [](const boost::system::error_code&) {});
  }
  HttpClient client;
  client.Bounds().connect = 300ms;
  const auto start = std::chrono::steady_clock::now();
  ExpectSocketFailure(client, LoopbackAddress(listener.local_endpoint().port(), "/"), 10060);
  // Well before the read bounds, which end a connection that got through.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

TEST(HttpClientConnection, RefusedOnAClosedPort) {
  HttpClient client;
  try {
    // Nothing listens on this port, so the system refuses the connect and no bound has to run out.
    Fetch(client, LoopbackAddress(UnusedLoopbackPort(), "/s"));
    ADD_FAILURE() << "no failure";
  } catch (const SocketFailure& failure) {
    // Compares the full text, including the CR LF between the code and its explanation.
    EXPECT_EQ(failure.Message(), ByteText("Socket Error # 10061\r\nConnection refused."));
  }
}

TEST(HttpClientConnection, HostNameIsResolved) {
  ScriptedServer server({Reply("HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nx")});
  HttpClient client;
  // Put together by hand, because server.Address() gives a numeric host and would leave name
  // lookup untested.
  EXPECT_EQ(Fetch(client, "http://localhost:" + std::to_string(server.Port()) + "/"),
            ByteText("x"));
  // Host repeats the name as written in the address, not the number it resolved to, and again
  // leaves out the port.
  EXPECT_NE(server.Received(0).find("\r\nHost: localhost\r\n"), std::string::npos);
}

}  // namespace
}  // namespace jichuan
