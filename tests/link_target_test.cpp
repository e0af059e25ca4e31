/*
 * Tests the judgements made on addresses and replies, all on values built in memory. The engine
 * link checks decide whether an address belongs to the engine, LinkTarget finds the address a
 * reply names, and AttributeAddress turns attribute text into the address it means. ReadLinkAnswer
 * goes from a link and its reply to the final answer: an absolute target, a reason for having
 * none, or a verification mark. The tests walk tables of named cases and print the name on a
 * mismatch, so new behaviour is covered by adding a row.
 */
#include "cli/links/link_target.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "search/code_page.h"

namespace jichuan {
namespace {

struct LinkCase {
  const char* name;
  const char* url;
  const char* engine_prefix;
  // The result expected of the function under test. In the advert test true therefore means an
  // advert link, not a redirect link.
  bool engine_link;
};

// The scheme may be http or https whatever the engine's prefix uses, and capitals in scheme and
// host make no difference. Port and userinfo do: 8081 is not the engine at 8080, and "u@" before
// the host is refused. After the host the address must go on with the link path, so "/linkx" does
// not pass.
TEST(IsEngineLinkTest, SchemeEitherWayHostOfTheEngine) {
  // A whole search prefix with path and query; the cases show that its scheme and path need not
  // match those of the link.
  const char* baidu = "http://www.baidu.com/s?ie=gbk&wd=";
  const LinkCase cases[] = {
      {"Plain", "http://www.baidu.com/link?url=abc", baidu, true},
      {"Secure", "https://www.baidu.com/link?url=abc", baidu, true},
      {"SchemeAndHostInCapitals", "HTTP://WWW.Baidu.com/link?url=abc", baidu, true},
      {"EngineGivenWithPort", "http://127.0.0.1:8080/link?url=x",
       "https://127.0.0.1:8080/s?wd=", true},
      {"OtherPortThanTheEngine", "http://127.0.0.1:8081/link?url=x",
       "http://127.0.0.1:8080/s?wd=", false},
      {"OtherHost", "http://www.example.com/link?url=abc", baidu, false},
      {"OtherPath", "http://www.baidu.com/linkx?url=abc", baidu, false},
      {"AdvertLink", "http://www.baidu.com/baidu.php?url=abc", baidu, false},
      {"NoScheme", "www.baidu.com/link?url=abc", baidu, false},
      {"HostOnlyBeginsLikeTheEngine", "http://www.baidu.com.evil/link?url=a", baidu, false},
      // The engine's authority is read as the fetch reads the prefix.
      {"EngineWrittenWithBackslashes", "http://www.baidu.com/link?url=a",
       "http:\\\\www.baidu.com\\s?wd=", true},
      {"EngineWithQueryRightAfterTheHost", "http://h:81/link?url=a", "http://h:81?wd=", true},
      {"UserinfoTheEngineDoesNotName", "http://u@www.baidu.com/link?url=a", baidu, false},
      {"Empty", "", baidu, false},
  };
  for (const LinkCase& c : cases) {
    EXPECT_EQ(IsEngineLink(ByteText(c.url), ByteText(c.engine_prefix)), c.engine_link) << c.name;
  }
}

// The same host rule with another path. The two checks exclude each other on these addresses: a
// "/link?url=" address is false here, and a "/baidu.php?url=" address is false in the test above.
TEST(IsEngineAdLinkTest, TheEnginesAdRedirectOnly) {
  const char* baidu = "http://www.baidu.com/s?ie=gbk&wd=";
  const LinkCase cases[] = {
      {"Plain", "http://www.baidu.com/baidu.php?url=000000j0x", baidu, true},
      {"Secure", "https://www.baidu.com/baidu.php?url=0", baidu, true},
      {"RedirectLink", "http://www.baidu.com/link?url=abc", baidu, false},
      {"OtherHost", "http://ad.example.com/baidu.php?url=0", baidu, false},
      {"PhpWithoutUrl", "http://www.baidu.com/baidu.php?wd=0", baidu, false},
      {"Empty", "", baidu, false},
  };
  for (const LinkCase& c : cases) {
    EXPECT_EQ(IsEngineAdLink(ByteText(c.url), ByteText(c.engine_prefix)), c.engine_link) << c.name;
  }
}

struct TargetCase {
  const char* name;
  int32_t code;
  // An empty string stands for a reply without a Location, since MakeReply sets the field in
  // either case.
  const char* location;
  std::string body;
  // No value means that the reply names no target at all.
  std::optional<std::string> target;
};

// Leaves the status text unset, as LinkTarget's result is only compared as an address. The
// ReadLinkAnswer test sets that text because its reasons quote it.
Reply MakeReply(const TargetCase& c) {
  Reply reply;
  reply.status.code = c.code;
  reply.fields.location = ByteText(c.location);
  reply.body = ByteText(c.body);
  return reply;
}

// The shape of the engine's 200 answer to a link: a script and, for browsers
// without one, a meta refresh.
const std::string kLinkPage =
    "<html><head><noscript><META http-equiv=\"refresh\" "
    "content=\"0;URL='http://www.example.com/a?b=1&c=2'\"></noscript></head>"
    "<script>window.location.replace(\"http://www.example.com/from-script\")</script></html>";

TEST(LinkTargetTest, FromLocationMetaRefreshOrScript) {
  const TargetCase cases[] = {
      {"Found", 302, "http://www.example.com/", "", "http://www.example.com/"},
      {"MovedPermanently", 301, "https://example.org/x", "<html>moved</html>",
       "https://example.org/x"},
      {"SuccessCarryingLocation", 200, "http://a/", kLinkPage, "http://a/"},
      {"MetaRefreshBeforeScript", 200, "", kLinkPage, "http://www.example.com/a?b=1&c=2"},
      {"MetaRefreshUnquotedTarget", 200, "",
       "<meta http-equiv=refresh content='0; url=http://x/y'>", "http://x/y"},
      {"MetaRefreshWithoutDelay", 200, "",
       "<meta content=\"url=http://x/\" http-equiv=\"Refresh\">", "http://x/"},
      {"ScriptOnly", 200, "", "<script>location.replace('http://x/single')</script>",
       "http://x/single"},
      {"ScriptWithBlanks", 200, "", "location.replace( \"http://x/\" )", "http://x/"},
      // Form feed and line ends are markup whitespace around the address too.
      {"MetaRefreshTargetAmongWhitespace", 200, "",
       "<meta http-equiv=refresh content='0;url=\f\r\n http://x/z \t\f'>", "http://x/z"},
      {"RefreshWithoutUrlFallsBackToScript", 200, "",
       "<meta http-equiv=\"refresh\" content=\"5\">location.replace(\"http://x/s\")", "http://x/s"},
      {"PageWithoutTarget", 200, "", "<html>nothing here</html>", std::nullopt},
      {"RedirectWithoutLocation", 302, "", "", std::nullopt},
      {"NotFoundPage", 404, "", kLinkPage, std::nullopt},
      {"UnclosedScriptArgument", 200, "", "location.replace(\"http://x/", std::nullopt},
      // The refresh is an attribute, so its references are the page's markup;
      // a Location and a script's string are taken as they are.
      {"MetaRefreshReferencesDecoded", 200, "",
       "<meta http-equiv=refresh content=\"0;url='http://x/?a=1&amp;b=2&#38;c'\">",
       "http://x/?a=1&b=2&c"},
      {"LocationKeepsWhatLooksLikeAReference", 302, "http://x/?a=1&amp;b=2", "",
       "http://x/?a=1&amp;b=2"},
      {"ScriptStringKeepsWhatLooksLikeAReference", 200, "",
       "location.replace('http://x/?a=1&amp;b')", "http://x/?a=1&amp;b"},
  };
  for (const TargetCase& c : cases) {
    const std::optional<ByteText> target = LinkTarget(MakeReply(c));
    // Turns the expected string into the type LinkTarget returns. The first arm is wrapped in an
    // optional so that both arms of the conditional have a common type.
    const std::optional<ByteText> expected =
        c.target ? std::optional(ByteText(*c.target)) : std::nullopt;
    EXPECT_EQ(target, expected) << c.name;
  }
}

// One pass only: "&amp;amp;" becomes "&amp;" and not "&", or an address that really holds "&amp;"
// would be damaged. A name without its semicolon is left alone, because "&copy=2" in a query is a
// parameter called copy, not a sign.
TEST(AttributeAddressTest, ReferencesDecodedOnce) {
  // Numeric references work in decimal and in hexadecimal: "&#49;" is the digit 1 and "&#x26;" is
  // "&". Bytes outside ASCII pass through unchanged, so GBK text in an address survives.
  const struct {
    const char* name;
    std::string attribute;
    std::string address;
  } cases[] = {
      {"NewsPageLink", "https://baijiahao.baidu.com/s?id=1850&amp;wfr=spider&amp;for=pc",
       "https://baijiahao.baidu.com/s?id=1850&wfr=spider&for=pc"},
      {"NumericReferences", "http://x/?a=&#49;&#x26;b", "http://x/?a=1&b"},
      {"DecodedOnce", "http://x/?q=&amp;amp;", "http://x/?q=&amp;"},
      {"AmpersandWithoutReference", "http://x/?a=1&copy=2&amp", "http://x/?a=1&copy=2&amp"},
      {"GbkBytesKept", "http://x/\xCE\xF7&amp;", "http://x/\xCE\xF7&"},
      {"EngineLink", "http://www.baidu.com/link?url=Q", "http://www.baidu.com/link?url=Q"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AttributeAddress(ByteText(c.attribute)), ByteText(c.address)) << c.name;
  }
}

struct AnswerCase {
  const char* name;
  int32_t code;
  const char* location;
  std::string body;
  std::string target;
  std::string reason;
  // Defaults to no mark, so only the verification cases need to name one.
  std::optional<VerificationMark> mark = std::nullopt;
};

// The directory in the path makes the relative cases tell: "landing?x=1" stays under /dir/, "../x"
// leaves it, and "?a" keeps the whole path and replaces the query.
const char kLink[] = "http://e.example/dir/link?url=abc";

// Written in UTF-8 and converted by the GBK case. Both cases expect the title in the mark as GBK
// bytes, so the mark does not depend on the encoding of the page.
const std::string kUtf8VerificationPage =
    "<html><head><title>百度安全验证</title></head><body>"
    "<div class=\"vcode-body\">请完成下方验证后继续操作</div></body></html>";

// In each case exactly one of target, reason and mark is filled. Self-reference is judged after
// resolving and without the fragment: "#top" becomes the link plus a fragment and counts as the
// link itself. An http or https address must also have a host, so "http:landing" is refused
// instead of being read as a relative path.
TEST(ReadLinkAnswerTest, TargetsAreAbsoluteWebAddressesOrNone) {
  const char* const captcha = "https://wappass.baidu.com/static/captcha/tuxing.html?ak=1";
  const AnswerCase cases[] = {
      {"AbsoluteHttps", 302, "https://www.example.com/a", "", "https://www.example.com/a", ""},
      {"RootRelative", 302, "/landing", "", "http://e.example/landing", ""},
      {"PathRelative", 302, "landing?x=1", "", "http://e.example/dir/landing?x=1", ""},
      {"UpOneSegment", 302, "../x", "", "http://e.example/x", ""},
      {"OtherHostSameScheme", 302, "//other.host/x", "", "http://other.host/x", ""},
      {"QueryOnly", 302, "?a", "", "http://e.example/dir/link?a", ""},
      {"MetaRefreshRelative", 200, "",
       "<meta http-equiv=\"refresh\" content=\"0;URL='/from-meta'\">", "http://e.example/from-meta",
       ""},
      {"ScriptRelative", 200, "", "<script>location.replace(\"next\")</script>",
       "http://e.example/dir/next", ""},
      {"JavaScript", 302, "javascript:alert(1)", "", "",
       "the reply points to a javascript: address, not a web page."},
      {"SchemeInCapitals", 302, "JavaScript:void(0)", "", "",
       "the reply points to a JavaScript: address, not a web page."},
      {"File", 302, "file:///etc/passwd", "", "",
       "the reply points to a file: address, not a web page."},
      {"Data", 200, "", "<meta http-equiv=refresh content=\"0;url=data:text/html,x\">", "",
       "the reply points to a data: address, not a web page."},
      {"About", 302, "about:blank", "", "",
       "the reply points to an about: address, not a web page."},
      {"WebSchemeWithoutHost", 302, "http:landing", "", "",
       "the reply points to \"http:landing\", an address without a host."},
      {"EmptyHost", 302, "https:///x", "", "",
       "the reply points to \"https:///x\", an address without a host."},
      {"TheLinkItself", 302, kLink, "", "", "the reply points back to the link itself."},
      {"TheLinkItselfRelative", 302, "link?url=abc", "", "",
       "the reply points back to the link itself."},
      {"TheLinkWithAFragment", 302, "#top", "", "", "the reply points back to the link itself."},
      {"NothingNamed", 200, "", "<html>no target</html>", "",
       "the reply (200 OK) names no target."},
      {"VerificationLocation", 302, captcha, "", "", "",
       VerificationMark{"Location", ByteText(captcha)}},
      // Marked only once it is made absolute against the engine's host.
      {"VerificationLocationRelative", 302, "/static/captcha/x.html", "", "", "",
       VerificationMark{"Location", ByteText("http://e.example/static/captcha/x.html")}},
      {"VerificationPageUtf8", 200, "", kUtf8VerificationPage, "", "",
       VerificationMark{"page title", ByteText(Utf8ToGbk("百度安全验证"))}},
      {"VerificationPageGbk", 200, "", Utf8ToGbk(kUtf8VerificationPage), "", "",
       VerificationMark{"page title", ByteText(Utf8ToGbk("百度安全验证"))}},
      // The page is the answer even where it names somewhere to go.
      {"VerificationPageWithScript", 200, "",
       "<script src=\"https://wappass.baidu.com/static/machine/js/api/mkd.js\"></script>"
       "<script>location.replace(\"http://x/\")</script>",
       "", "", VerificationMark{"page marker", ByteText("wappass.baidu.com/static/machine/")}},
      {"VerificationBodyOfAFailedReply", 404, "", kUtf8VerificationPage, "",
       "the reply (404 Not Found) names no target."},
  };
  for (const AnswerCase& c : cases) {
    Reply reply;
    reply.status.code = c.code;
    // The reasons quote this text, as in "the reply (200 OK) names no target.", so it has to fit
    // the code. Codes other than 404 and 200 get the text of a 302; a case with a new code needs
    // its own arm here.
    reply.status.reply_text = ByteText(c.code == 404   ? "404 Not Found"
                                       : c.code == 200 ? "200 OK"
                                                       : "302 Found");
    reply.fields.location = ByteText(c.location);
    reply.body = ByteText(c.body);
    // The link serves twice: as the base for relative addresses and as the address a reply must
    // not lead back to.
    const LinkAnswer answer = ReadLinkAnswer(ByteText(kLink), reply);
    // Here the lack of a target is an empty address, unlike LinkTarget, which returns an empty
    // optional.
    EXPECT_EQ(answer.target, ByteText(c.target)) << c.name;
    EXPECT_EQ(answer.reason, c.reason) << c.name;
    // A mark says where the sign was found (Location, page title or page marker) and holds the
    // bytes that gave it away. The verification page sent with 404 expects none: it ends as an
    // ordinary reason.
    EXPECT_EQ(answer.mark, c.mark) << c.name;
  }
}

}  // namespace
}  // namespace jichuan
