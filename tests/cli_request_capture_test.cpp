// Runs the built jichuan-search against a peer that keeps the request head it
// receives, and checks that head byte for byte: a Chinese keyword goes out as
// raw GBK with only the reserved bytes escaped, in exactly five lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/asio/buffer.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/write.hpp>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/program_run.h"
#include "tests/test_folder.h"

namespace jichuan {
namespace {

using test_support::TestFolder;

namespace asio = boost::asio;
namespace fs = std::filesystem;
using asio::ip::tcp;
using boost::system::error_code;

// Listens on a free port of 127.0.0.1, takes one connection, keeps all that
// arrives up to and including the empty line that ends the head, answers
// with `reply` and closes. Nothing is answered when no head arrives.
class RequestCapture {
 public:
  explicit RequestCapture(std::string reply)
      : acceptor_(io_, tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), 0)),
        port_(acceptor_.local_endpoint().port()),
        reply_(std::move(reply)) {
    acceptor_.async_accept(peer_, [this](const error_code& error) {
      if (!error) ReadHead();
    });
    thread_ = std::thread([this] { io_.run(); });
  }
  ~RequestCapture() { Stop(); }
  RequestCapture(const RequestCapture&) = delete;
  RequestCapture& operator=(const RequestCapture&) = delete;

  uint16_t Port() const { return port_; }

  // What arrived. Call once the client is done: whatever is still pending
  // (no connection yet, a head never ended) is given up.
  std::string Received() {
    Stop();
    return received_;
  }

 private:
  void ReadHead() {
    asio::async_read_until(peer_, asio::dynamic_buffer(received_), "\r\n\r\n",
                           [this](const error_code& error, size_t) {
                             if (!error) Answer();
                           });
  }

  void Answer() {
    asio::async_write(peer_, asio::buffer(reply_), [this](const error_code&, size_t) {
      error_code ignored;
      peer_.shutdown(tcp::socket::shutdown_both, ignored);
      peer_.close(ignored);
    });
  }

  void Stop() {
    io_.stop();
    if (thread_.joinable()) thread_.join();
  }

  asio::io_context io_;
  tcp::acceptor acceptor_;
  tcp::socket peer_{io_};
  const uint16_t port_;
  const std::string reply_;
  std::string received_;
  std::thread thread_;
};

// A page of one result in UTF-8, and the row jichuan-search writes for it.
const std::string kPage =
    "<html><body><div class=\"result\">"
    "<h3 class=\"t\"><a href=\"http://www.example.com/jichuan\">霁川 <em>卫星</em></a></h3>"
    "</div></body></html>";
const std::string kRow = "霁川 卫星\thttp://www.example.com/jichuan\n";

std::string OkReply(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The whole head the window's fetch sends for a request target.
std::string ExpectedHead(const std::string& target) {
  return "GET " + target +
         " HTTP/1.1\r\n"
         "Host: 127.0.0.1\r\n"
         "Accept: text/html, */*\r\n"
         "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; Maxthon; "
         ".NET CLR 1.1.4322)\r\n"
         "\r\n";
}

struct KeywordCase {
  std::string name;
  std::vector<std::string> words;  // as given on the command line, UTF-8
  std::string encoded;             // what follows "wd=" on the wire
};

class CliRequestCaptureTest : public ::testing::TestWithParam<KeywordCase> {
 protected:
  void SetUp() override { dir_ = TestFolder("cli_capture_"); }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
};

TEST_P(CliRequestCaptureTest, SendsTheFiveLineHeadAndWritesTheRow) {
  RequestCapture peer(OkReply(kPage));
  std::vector<std::string> args = {
      "--engine", "http://127.0.0.1:" + std::to_string(peer.Port()) + "/s?ie=gbk&wd=", "--timeout",
      "20"};
  args.insert(args.end(), GetParam().words.begin(), GetParam().words.end());

  const test_support::ProcessResult result = test_support::RunIn(dir_, JICHUAN_SEARCH_BINARY, args);

  EXPECT_EQ(peer.Received(), ExpectedHead("/s?ie=gbk&wd=" + GetParam().encoded));
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, kRow);
}

INSTANTIATE_TEST_SUITE_P(
    Keywords, CliRequestCaptureTest,
    ::testing::Values(
        // 霁 F6AB, 川 B4A8, 卫 CEC0, 星 D0C7: raw, only the blank escaped.
        KeywordCase{"ChineseWords", {"霁川 卫星"}, "\xF6\xAB\xB4\xA8%20\xCE\xC0\xD0\xC7"},
        // Words are joined by one blank, the whole trimmed.
        KeywordCase{
            "ChineseWordsGivenApart", {" 霁川", "卫星 "}, "\xF6\xAB\xB4\xA8%20\xCE\xC0\xD0\xC7"},
        KeywordCase{"ReservedBytes",
                    {"霁川+卫星&(x)#100%"},
                    "\xF6\xAB\xB4\xA8%2B\xCE\xC0\xD0\xC7%26%28x%29%23100%25"},
        // 丂 is 81 40: its trail byte is "@", escaped like the single character.
        KeywordCase{"TrailByteThatIsReserved", {"丂"}, "\x81%40"},
        // 淺 is 9C 5C: its trail "\" stays, while a lone "\" becomes "/".
        KeywordCase{"BackslashTrailAndLoneBackslash",
                    {"淺a\\b"},
                    "\x9C\x5C"
                    "a/b"}),
    [](const ::testing::TestParamInfo<KeywordCase>& info) { return info.param.name; });

}  // namespace
}  // namespace jichuan
