/*
 * Tests LookUpTargets and FillTargets against lambdas that play the network, so each redirect,
 * page and failure is scripted in the test itself. An exchange takes a link's address and either
 * returns a Reply or throws; the tests then compare the results with what the exchange was asked.
 * LookUpTargets gives one TargetLookup for each link, in link order, while FillTargets picks the
 * engine's links out of result rows by an address prefix and writes the targets into those rows.
 * Lookups can run on several threads at once, so whatever an exchange records is atomic or kept
 * behind the mutex of AskedLinks.
 */
#include "cli/links/link_resolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cli/run/engine_gate.h"
#include "fetch/fetch_failure.h"

namespace jichuan {
namespace {

// The location is passed on as given, so a test can hand in a relative one such as "/link?url=b"
// and leave it to the tested code to make it absolute. The body stays empty, which leaves Location
// as the one place a target can come from.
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
    // A throw must cost this link its target only; its message becomes the link's reason, and the
    // other links keep their results.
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
  // An assertion rather than an expectation, because the indexing below would run past the end of
  // a shorter result.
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
  // `running` counts the calls in progress and `most` keeps its highest value, which is the real
  // number of simultaneous lookups.
  std::atomic<int> running{0}, most{0}, asked{0};
  const auto exchange = [&](const ByteText& address) {
    // The increment gives back the count including this call, so each thread works with its own
    // value; reading `running` again could give a number changed by another thread.
    const int now = ++running;
    int seen = most.load();
    // Raises `most` to `now` without a lock. A failed exchange reloads `seen`, so the loop ends
    // once the value is stored or another thread has stored one as high: with now 3 and seen 2, a
    // 4 written in between ends it.
    while (now > seen && !most.compare_exchange_weak(seen, now)) {
    }
    ++asked;
    // Keeps the call in progress while other threads start theirs. Without the wait the calls
    // could finish one after another, and `most` would stay below `at_once`.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    --running;
    return Redirect(address.Bytes() + "/target");
  };
  // The peak is compared for equality, not as an upper bound, so it also proves that lookups do
  // run side by side. That needs `at_once` to be no larger than the 12 links.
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
  // The return type is written out because the body only throws; left to deduction it would be
  // void, and the lambda could not serve as an exchange giving a Reply.
  EXPECT_TRUE(LookUpTargets({}, [](const ByteText&) -> Reply { throw SocketFailure(1); }).empty());
}

const char kCaptcha[] = "https://wappass.baidu.com/static/captcha/tuxing.html?ak=1";

// The links differ in their number, so an exchange can single one out by comparing addresses.
std::vector<ByteText> NumberedLinks(int count) {
  std::vector<ByteText> links;
  for (int i = 0; i < count; ++i) links.emplace_back("http://e/link?url=" + std::to_string(i));
  return links;
}

// The links an exchange was handed, in the order it was handed them.
class AskedLinks {
 public:
  void Add(const ByteText& link) {
    const std::lock_guard lock(mutex_);
    asked_.push_back(link.Bytes());
  }
  // Gives a copy made under the lock, so that the caller compares a list no other thread can
  // change.
  std::vector<std::string> List() {
    const std::lock_guard lock(mutex_);
    return asked_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> asked_;
};

struct EndingCase {
  const char* name;
  // How the exchange answers the second link.
  std::function<Reply()> second_answer;
  bool marked;
  bool stopped;
};

// Each case lets the first link succeed and the second end the run. The third and fourth must then
// never reach the exchange.
TEST(LookUpTargetsTest, VerificationOrStoppedRunEndsTheHandingOut) {
  const EndingCase cases[] = {
      {"RedirectToVerification", [] { return Redirect(kCaptcha); }, true, false},
      {"VerificationPage",
       [] {
         Reply page;
         page.status = {200, ByteText("200 OK"), false};
         page.body = ByteText("<html><head><title>百度安全验证</title></head></html>");
         return page;
       },
       true, false},
      {"RunStopped", []() -> Reply { throw RunStoppedFailure(); }, false, true},
  };
  const std::vector<ByteText> links = NumberedLinks(4);
  for (const EndingCase& c : cases) {
    AskedLinks asked;
    const auto exchange = [&](const ByteText& link) {
      asked.Add(link);
      return link == links[1] ? c.second_answer() : Redirect("http://target/");
    };
    // One lookup at a time makes the outcome certain: with more, the third link could already be
    // handed out before the second was answered.
    const std::vector<TargetLookup> lookups = LookUpTargets(links, exchange, 1);
    EXPECT_EQ(asked.List(), (std::vector<std::string>{links[0].Bytes(), links[1].Bytes()}))
        << c.name;
    EXPECT_EQ(lookups[0].target, ByteText("http://target/")) << c.name;
    EXPECT_EQ(lookups[1].target, ByteText()) << c.name;
    EXPECT_EQ(lookups[1].mark.has_value(), c.marked) << c.name;
    EXPECT_EQ(lookups[1].stopped, c.stopped) << c.name;
    // Neither ending is a failure of the link, so there is no reason text; the mark or the stopped
    // flag tells it instead.
    EXPECT_EQ(lookups[1].reason, "") << c.name;
    // Links never handed out still have an entry. `asked` is false there, which tells them from
    // links that were asked and gave no target.
    for (size_t i = 2; i < links.size(); ++i) {
      EXPECT_FALSE(lookups[i].asked) << c.name << " " << i;
      EXPECT_EQ(lookups[i].target, ByteText()) << c.name << " " << i;
      EXPECT_EQ(lookups[i].reason, "") << c.name << " " << i;
    }
  }
}

// The first link's lookup is still under way when the second meets the
// verification answer: the caller hears of it at once, so that it can stop
// its other requests, and the lookup under way keeps its target.
TEST(LookUpTargetsTest, VerificationIsToldWhileOtherLookupsAreUnderWay) {
  const std::vector<ByteText> links = NumberedLinks(2);
  std::atomic<bool> told{false};
  // The first link waits until the callback has set `told`. If the callback came only after all
  // lookups were done, this test would hang instead of failing.
  const auto exchange = [&](const ByteText& link) {
    if (link == links[1]) return Redirect(kCaptcha);
    while (!told) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return Redirect("http://target/first");
  };
  // Two at once is the least that works here: the first lookup waits for the second, which must
  // therefore run beside it.
  const std::vector<TargetLookup> lookups =
      LookUpTargets(links, exchange, 2, [&told] { told = true; });
  EXPECT_EQ(lookups[0].target, ByteText("http://target/first"));
  EXPECT_TRUE(lookups[1].mark.has_value());
}

// Where each of the engine's links at http://e leads: `hops` maps a link's
// url= value to the Location its reply gives.
struct ChainCase {
  const char* name;
  std::map<std::string, std::string> hops;
  // Repeats count: the loop case lists "a" three times.
  std::vector<std::string> asked;  // the url= values asked, in order
  std::string target;
  std::string reason;
  bool marked = false;
};

// The limit counts addresses asked, not redirects. In LongerChainGivesNoTarget "e" is the fifth,
// and its reply names another engine link, so "f" is not asked and no target results. A loop is
// ended by the same count, which is why a and b are asked again until five are reached.
TEST(LookUpTargetsTest, ChainsOfTheEnginesLinksAreFollowedToTheirEnd) {
  const ChainCase cases[] = {
      {"TwoLinks",
       {{"a", "/link?url=b"}, {"b", "http://t.example/end"}},
       {"a", "b"},
       "http://t.example/end",
       ""},
      {"OtherSchemeOfTheEngine",
       {{"a", "https://e/link?url=b"}, {"b", "http://t.example/end"}},
       {"a", "b"},
       "http://t.example/end",
       ""},
      {"FiveAddressesAtMost",
       {{"a", "/link?url=b"},
        {"b", "/link?url=c"},
        {"c", "/link?url=d"},
        {"d", "/link?url=e"},
        {"e", "http://t.example/end"}},
       {"a", "b", "c", "d", "e"},
       "http://t.example/end",
       ""},
      {"LongerChainGivesNoTarget",
       {{"a", "/link?url=b"},
        {"b", "/link?url=c"},
        {"c", "/link?url=d"},
        {"d", "/link?url=e"},
        {"e", "/link?url=f"},
        {"f", "http://t.example/end"}},
       {"a", "b", "c", "d", "e"},
       "",
       "the engine's links led on to one another 5 times without reaching a target."},
      {"Loop",
       {{"a", "/link?url=b"}, {"b", "/link?url=a"}},
       {"a", "b", "a", "b", "a"},
       "",
       "the engine's links led on to one another 5 times without reaching a target."},
      {"VerificationOnTheWay",
       {{"a", "/link?url=b"}, {"b", "/static/captcha/x.html"}},
       {"a", "b"},
       "",
       "",
       true},
      // Another of the engine's addresses is a target like any other.
      {"EngineSearchPage", {{"a", "/s?wd=x"}}, {"a"}, "http://e/s?wd=x", ""},
  };
  for (const ChainCase& c : cases) {
    AskedLinks asked;
    const auto exchange = [&](const ByteText& link) {
      // Skips the four characters of "url=" to get the key into `hops`. Only links holding "url="
      // may arrive here, which is so because the search page in the last case is a target and is
      // not asked.
      const std::string value = link.Bytes().substr(link.Bytes().find("url=") + 4);
      asked.Add(ByteText(value));
      // at() throws for a value without a hop, so a lookup that strays from the case gets no
      // made-up Location.
      return Redirect(c.hops.at(value));
    };
    const std::vector<ByteText> links = {ByteText("http://e/link?url=a")};
    const std::vector<TargetLookup> lookups =
        LookUpTargets(links, exchange, 1, {}, ByteText("http://e/s?wd="));
    EXPECT_EQ(asked.List(), c.asked) << c.name;
    EXPECT_EQ(lookups[0].target, ByteText(c.target)) << c.name;
    EXPECT_EQ(lookups[0].reason, c.reason) << c.name;
    EXPECT_EQ(lookups[0].mark.has_value(), c.marked) << c.name;
  }
}

std::vector<DetailedRow> RowsOf(const std::vector<std::string>& urls) {
  std::vector<DetailedRow> rows(urls.size());
  for (size_t i = 0; i < urls.size(); ++i) rows[i].url = ByteText(urls[i]);
  return rows;
}

std::vector<std::string> TargetsOf(const std::vector<DetailedRow>& rows) {
  std::vector<std::string> targets;
  for (const DetailedRow& row : rows) targets.push_back(row.target.Bytes());
  return targets;
}

TEST(FillTargetsTest, EngineLinksLookedUpOthersKeepTheirUrl) {
  // The first and last rows share a link that must be asked once and fill both. The marked link
  // comes after the other distinct ones, since its answer ends the handing out and could leave
  // later links unasked.
  std::vector<DetailedRow> rows =
      RowsOf({"http://e/link?url=a", "http://direct.example/x", "http://e/link?url=closed",
              "http://e/link?url=marked", "http://e/link?url=a"});
  std::atomic<int> asked_a{0};
  const LinkLookupOutcome outcome =
      FillTargets(rows, ByteText("http://e/s?wd="), [&](const ByteText& link) {
        if (link.Bytes().ends_with("=closed")) throw ConnectionClosedFailure();
        if (link.Bytes().ends_with("=marked")) return Redirect("/static/captcha/x.html");
        ++asked_a;
        return Redirect("/landing");
      });
  EXPECT_EQ(TargetsOf(rows),
            (std::vector<std::string>{"http://e/landing", "http://direct.example/x", "", "",
                                      "http://e/landing"}));
  EXPECT_EQ(asked_a.load(), 1);
  // Only the closed link has a reason line; the marked one is reported through the outcome's mark.
  EXPECT_EQ(outcome.reasons,
            (std::vector<std::string>{
                "jichuan-search: no target for http://e/link?url=closed: Connection Closed "
                "Gracefully."}));
  EXPECT_EQ(outcome.mark,
            (VerificationMark{"Location", ByteText("http://e/static/captcha/x.html")}));
  EXPECT_FALSE(outcome.stopped);
}

// Targets are addresses: the page's "&amp;" is "&" in a direct link's target
// and in the link asked, while the row's URL stays the page's bytes.
TEST(FillTargetsTest, TargetsAndLinksAskedAreTheAddressesThePageMeans) {
  std::vector<DetailedRow> rows =
      RowsOf({"https://h.example/s?id=1&amp;wfr=spider",
              "http://e/link?url=a&amp;wd=", "http://e/link?url=a&amp;wd="});
  AskedLinks asked;
  FillTargets(rows, ByteText("http://e/s?wd="), [&](const ByteText& link) {
    asked.Add(link);
    return Redirect("http://t.example/landing");
  });
  // Two rows with the same link lead to one request, made with the decoded address.
  EXPECT_EQ(asked.List(), (std::vector<std::string>{"http://e/link?url=a&wd="}));
  EXPECT_EQ(TargetsOf(rows),
            (std::vector<std::string>{"https://h.example/s?id=1&wfr=spider",
                                      "http://t.example/landing", "http://t.example/landing"}));
  EXPECT_EQ(rows[0].url, ByteText("https://h.example/s?id=1&amp;wfr=spider"));
}

TEST(FillTargetsTest, StoppedRunGivesNoReasons) {
  std::vector<DetailedRow> rows = RowsOf({"http://e/link?url=a", "http://direct.example/x"});
  const LinkLookupOutcome outcome =
      FillTargets(rows, ByteText("http://e/s?wd="),
                  [](const ByteText&) -> Reply { throw RunStoppedFailure(); });
  EXPECT_TRUE(outcome.stopped);
  EXPECT_TRUE(outcome.reasons.empty());
  EXPECT_EQ(outcome.mark, std::nullopt);
  // The direct row gets its target even though the run stopped, because that needs no request.
  EXPECT_EQ(TargetsOf(rows), (std::vector<std::string>{"", "http://direct.example/x"}));
}

}  // namespace
}  // namespace jichuan
