#include "cli/link_resolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "fetch/fetch_failure.h"

namespace jichuan {
namespace {

Reply Redirect(const std::string& location) {
  Reply reply;
  reply.status = {302, ByteText("302 Found"), false};
  reply.fields.location = ByteText(location);
  return reply;
}

TEST(LookUpTargetsTest, TargetsInOrderWithReasonsForTheMissing) {
  const std::vector<ByteText> links = {ByteText("http://e/link?url=a"), ByteText("http://e/x"),
                                       ByteText("http://e/link?url=b"),
                                       ByteText("http://e/closed")};
  const auto exchange = [](const ByteText& address) {
    if (address.Bytes() == "http://e/closed") throw ConnectionClosedFailure();
    if (address.Bytes() == "http://e/x") {
      Reply page;
      page.status = {200, ByteText("200 OK"), false};
      page.body = ByteText("<html>no target</html>");
      return page;
    }
    return Redirect("http://target/" + address.Bytes().substr(address.Bytes().size() - 1));
  };
  const std::vector<TargetLookup> lookups = LookUpTargets(links, exchange);
  ASSERT_EQ(lookups.size(), 4u);
  EXPECT_EQ(lookups[0].target, ByteText("http://target/a"));
  EXPECT_EQ(lookups[0].reason, "");
  EXPECT_EQ(lookups[1].target, ByteText());
  EXPECT_EQ(lookups[1].reason, "the reply (200 OK) names no target.");
  EXPECT_EQ(lookups[2].target, ByteText("http://target/b"));
  EXPECT_EQ(lookups[3].target, ByteText());
  EXPECT_EQ(lookups[3].reason, "Connection Closed Gracefully.");
}

TEST(LookUpTargetsTest, AtMostSoManyAtOnceAndEachAskedOnce) {
  std::vector<ByteText> links;
  for (int i = 0; i < 12; ++i) links.emplace_back("http://e/link?url=" + std::to_string(i));
  std::atomic<int> running{0}, most{0}, asked{0};
  const auto exchange = [&](const ByteText& address) {
    const int now = ++running;
    int seen = most.load();
    while (now > seen && !most.compare_exchange_weak(seen, now)) {
    }
    ++asked;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    --running;
    return Redirect(address.Bytes() + "/target");
  };
  for (const size_t at_once : {size_t{1}, kMostLinksAtOnce}) {
    most = 0;
    asked = 0;
    const std::vector<TargetLookup> lookups = LookUpTargets(links, exchange, at_once);
    EXPECT_EQ(asked.load(), 12) << at_once;
    EXPECT_EQ(most.load(), static_cast<int>(at_once)) << at_once;
    for (size_t i = 0; i < links.size(); ++i) {
      EXPECT_EQ(lookups[i].target, ByteText(links[i].Bytes() + "/target")) << i;
    }
  }
}

TEST(LookUpTargetsTest, NoLinksAsksNothing) {
  EXPECT_TRUE(LookUpTargets({}, [](const ByteText&) -> Reply { throw SocketFailure(1); }).empty());
}

}  // namespace
}  // namespace jichuan
