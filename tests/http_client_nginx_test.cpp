// The fetch against a real nginx on a loopback port: pages with a length and
// chunked, a redirect and a missing page.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "fetch/fetch_failure.h"
#include "fetch/http_client.h"
#include "tests/loopback_port.h"
#include "tests/nginx_server.h"
#include "tests/whole_file.h"

namespace jichuan {
namespace {

using test_support::NginxServer;
using test_support::ReadWholeFile;

// "/s" is the page with its length; "/chunked" is the same page through a
// substitution that never matches, which makes nginx drop the length and send
// chunks; "/big" and "/big-chunked" the same for a 1 MiB page.
constexpr char kSite[] = R"(
  default_type text/html;
  location = /s { alias @ROOT@/page.html; }
  location = /chunked { alias @ROOT@/page.html; sub_filter 'never-in-the-page' 'x'; }
  location = /big { alias @ROOT@/big.html; }
  location = /big-chunked { alias @ROOT@/big.html; sub_filter 'never-in-the-page' 'x'; }
  location = /serp { alias @ROOT@/serp.html; }
  location = /moved { return 302 http://127.0.0.1:@PORT@/s; }
)";

// A UTF-8 result page in the shape the scan expects, with bytes 0x80 and up.
constexpr char kPage[] =
    "<html><head><meta charset=\"utf-8\"><title>\xE9\x9C\x81\xE5\xB7\x9D</title></head><body>\n"
    "<h3 class=\"t\"><a href=\"http://example.com/1\">\xE4\xB8\xAD\xE6\x96\x87 one</a></h3>\n"
    "<h3 class=\"t\"><a href=\"http://example.com/2\">two</a></h3>\n</body></html>\n";

std::string BigPage() {
  std::string page;
  page.reserve(1 << 20);
  for (std::size_t i = 0; page.size() < (1 << 20); ++i)
    page.push_back(static_cast<char>(i * 7 % 251));
  return page;
}

std::string FirstSerpFixture() {
  std::vector<std::filesystem::path> pages;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(JICHUAN_SERP_FIXTURES, error)) {
    if (entry.path().extension() == ".html") pages.push_back(entry.path());
  }
  if (pages.empty()) return {};
  std::sort(pages.begin(), pages.end());
  return pages.front().string();
}

// The raw reply head to a plain HTTP/1.1 GET, to see how nginx framed a body.
std::string RawReplyHead(uint16_t port, const std::string& target) {
  const std::string reply = test_support::LoopbackExchange(
      port, "GET " + target + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  return reply.substr(0, reply.find("\r\n\r\n"));
}

class HttpClientNginx : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!NginxServer::Available()) return;
    server_ = std::make_unique<NginxServer>(kSite);
    server_->WriteFile("page.html", kPage);
    server_->WriteFile("big.html", BigPage());
    serp_fixture_ = FirstSerpFixture();
    if (!serp_fixture_.empty()) server_->WriteFile("serp.html", ReadWholeFile(serp_fixture_));
  }
  static void TearDownTestSuite() { server_.reset(); }

  void SetUp() override {
    if (!server_) GTEST_SKIP() << "nginx is not installed";
  }

  ByteText Fetch(const std::string& rest) {
    return client_.FetchPage(ByteText(server_->Address(rest)));
  }

  static std::unique_ptr<NginxServer> server_;
  static std::string serp_fixture_;
  HttpClient client_;
};

std::unique_ptr<NginxServer> HttpClientNginx::server_;
std::string HttpClientNginx::serp_fixture_;

TEST_F(HttpClientNginx, PageWithLength) {
  ASSERT_NE(RawReplyHead(server_->Port(), "/s").find("Content-Length: "), std::string::npos);
  EXPECT_EQ(Fetch("/s?ie=gbk&wd=abc"), ByteText(kPage));
  // Chinese keyword bytes go out raw and nginx takes them.
  EXPECT_EQ(Fetch("/s?ie=gbk&wd=\xD6\xD0\xCE\xC4"), ByteText(kPage));
}

TEST_F(HttpClientNginx, PageChunked) {
  const std::string head = RawReplyHead(server_->Port(), "/chunked");
  ASSERT_NE(head.find("Transfer-Encoding: chunked"), std::string::npos) << head;
  ASSERT_EQ(head.find("Content-Length"), std::string::npos) << head;
  EXPECT_EQ(Fetch("/chunked"), ByteText(kPage));
}

TEST_F(HttpClientNginx, MegabytePageBothWays) {
  ASSERT_NE(RawReplyHead(server_->Port(), "/big-chunked").find("chunked"), std::string::npos);
  const ByteText big(BigPage());
  EXPECT_EQ(Fetch("/big"), big);
  EXPECT_EQ(Fetch("/big-chunked"), big);
}

TEST_F(HttpClientNginx, RealResultPage) {
  if (serp_fixture_.empty()) GTEST_SKIP() << "no saved result page in " << JICHUAN_SERP_FIXTURES;
  EXPECT_EQ(Fetch("/serp"), ByteText(ReadWholeFile(serp_fixture_)));
}

TEST_F(HttpClientNginx, RedirectIsAReplyFailure) {
  try {
    Fetch("/moved");
    ADD_FAILURE() << "no failure";
  } catch (const ReplyFailure& failure) {
    EXPECT_EQ(failure.StatusCode(), 302);
    EXPECT_EQ(failure.ReplyText(), ByteText("302 Moved Temporarily"));
  }
}

TEST_F(HttpClientNginx, MissingPageIsAReplyFailure) {
  try {
    Fetch("/missing");
    ADD_FAILURE() << "no failure";
  } catch (const ReplyFailure& failure) {
    EXPECT_EQ(failure.StatusCode(), 404);
    EXPECT_EQ(failure.ReplyText(), ByteText("404 Not Found"));
  }
  // The connection kept after the 404 is closed by the next fetch, which works.
  EXPECT_EQ(Fetch("/s"), ByteText(kPage));
}

}  // namespace
}  // namespace jichuan
