#include "cli/link_target.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace jichuan {
namespace {

struct LinkCase {
  const char* name;
  const char* url;
  const char* engine_prefix;
  bool engine_link;
};

TEST(IsEngineLinkTest, SchemeEitherWayHostOfTheEngine) {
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

struct TargetCase {
  const char* name;
  int32_t code;
  const char* location;
  std::string body;
  std::optional<std::string> target;
};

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
  };
  for (const TargetCase& c : cases) {
    const std::optional<ByteText> target = LinkTarget(MakeReply(c));
    const std::optional<ByteText> expected =
        c.target ? std::optional(ByteText(*c.target)) : std::nullopt;
    EXPECT_EQ(target, expected) << c.name;
  }
}

}  // namespace
}  // namespace jichuan
