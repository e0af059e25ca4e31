/*
 * Checks how a demand for verification is recognised, from a redirect's Location or from a page's
 * body, and how it is then worded for the user. Both finders return an optional VerificationMark,
 * a kind with the text that gave it away, and the tables compare that whole value, so a right
 * verdict for the wrong reason fails too. The page texts written here are UTF-8, while the title
 * mark and the messages are GBK. The last test edits saved result pages and is skipped without
 * their folder.
 */
#include "search/verification_marks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "search/code_page.h"
#include "search/search_run.h"
#include "tests/whole_file.h"

namespace jichuan {
namespace {

namespace fs = std::filesystem;
using test_support::ReadWholeFile;

struct RedirectCase {
  const char* name;
  const char* location;
  bool marked;
};

TEST(VerificationRedirectTest, MarksTheVerificationHostAndTheCaptchaPath) {
  const RedirectCase cases[] = {
      {"VerificationHost", "https://wappass.baidu.com/static/captcha/tuxing.html?ak=1", true},
      {"VerificationHostAlone", "http://wappass.baidu.com", true},
      {"VerificationHostInCapitals", "https://WAPPASS.Baidu.COM/x", true},
      {"VerificationHostWithPort", "https://wappass.baidu.com:443/", true},
      {"CaptchaPathOnTheEngine", "http://www.baidu.com/static/captcha/index.html", true},
      {"CaptchaPathWithoutScheme", "/static/captcha/?from=s", true},
      {"OrdinaryRedirect", "http://www.baidu.com/s?wd=ip", false},
      {"HostNamedOnlyInTheQuery", "http://www.baidu.com/s?wd=wappass.baidu.com", false},
      {"CaptchaPathOnlyInTheQuery", "http://www.baidu.com/s?next=/static/captcha/", false},
      {"HostThatOnlyEndsLikeIt", "http://notwappass.baidu.com/", false},
      {"VerificationHostAfterUserinfo", "http://x@wappass.baidu.com/", true},
      {"AddressOnlyInTheQueryOfAPath", "/s?next=http://wappass.baidu.com/", false},
      {"Empty", "", false},
  };
  for (const RedirectCase& c : cases) {
    const std::optional<VerificationMark> expected =
        c.marked ? std::optional(VerificationMark{"Location", ByteText(c.location)}) : std::nullopt;
    EXPECT_EQ(FindVerificationRedirect(ByteText(c.location)), expected) << c.name;
  }
}

struct PageCase {
  const char* name;
  std::string body;
  std::optional<VerificationMark> mark;
};

VerificationMark TitleMark() { return {"page title", ByteText(Utf8ToGbk("百度安全验证"))}; }

TEST(VerificationPageTest, MarksPagesWithoutResultBlocks) {
  const std::string form_script =
      "<script src=\"https://wappass.baidu.com/static/machine/js/api/mkd.js\"></script>";
  // The title must equal the words once the blanks and line breaks around it are dropped, and it
  // must be closed; more words, as in the help title, give no mark. A result block clears the page
  // even when the title or the form script would mark it.
  const PageCase cases[] = {
      {"Title", "<html><head><title>百度安全验证</title></head><body></body></html>", TitleMark()},
      {"TitleWithBlanksAround", "<title>\r\n  百度安全验证 \n</title>", TitleMark()},
      {"FormScript", "<title>Verify</title><body>" + form_script + "</body>",
       VerificationMark{"page marker", ByteText("wappass.baidu.com/static/machine/")}},
      {"CaptchaImage", "<img src=\"https://www.baidu.com/static/captcha/img.png\">",
       VerificationMark{"page marker", ByteText("/static/captcha/")}},
      {"TitleSaysMore", "<title>百度安全验证 - 帮助</title>", std::nullopt},
      {"WordsOutsideTheTitle", "<body>百度安全验证</body>", std::nullopt},
      {"TitleNeverClosed", "<title>百度安全验证", std::nullopt},
      {"EmptyPage", "", std::nullopt},
      {"ResultBlockWinsOverTitle",
       "<title>百度安全验证</title><h3 class=\"t\"><a href=\"http://a/\">a</a></h3>", std::nullopt},
      {"ResultBlockWinsOverForm", "<h3 class=\"t\">a</h3>" + form_script, std::nullopt},
  };
  for (const PageCase& c : cases) {
    EXPECT_EQ(FindVerificationPage(c.body), c.mark) << c.name;
  }
}

TEST(VerificationPageTest, FailureShowsTheBoxTextAndKeepsTheMark) {
  const VerificationPageFailure failure(TitleMark());
  EXPECT_EQ(GbkToUtf8(failure.Message().View()),
            "百度返回了安全验证页面，没有取得搜索结果，请稍后再试");
  // The box adds its full stop, and it is the only one.
  EXPECT_EQ(GbkToUtf8(ApplyFullStopRule(failure.Message()).View()),
            "百度返回了安全验证页面，没有取得搜索结果，请稍后再试.");
  EXPECT_EQ(failure.Mark(), TitleMark());
}

// A real result page whose result titles speak of the verification page, and
// whose own title is the verification title, still has rows: not blocked.
TEST(VerificationPageTest, RealResultPageMentioningTheWordsIsNotBlocked) {
  const fs::path folder = JICHUAN_SERP_FIXTURES;
  if (!fs::is_directory(folder)) GTEST_SKIP() << "no real result pages at " << folder;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".html") continue;
    std::string page = ReadWholeFile(entry.path());
    // 7 is the length of <title>, so the offset points at the title's first character.
    const size_t title = page.find("<title>") + 7;
    ASSERT_NE(page.find("</title>", title), std::string::npos) << entry.path();
    page.replace(title, page.find("</title>", title) - title, "百度安全验证");
    // Looked up only after the title is replaced, since that shifts everything behind it.
    const size_t block = page.find("<h3 ");
    ASSERT_NE(block, std::string::npos) << entry.path();
    // Placed just behind the > of the h3 tag, so the words land inside the first result's block.
    page.insert(page.find('>', block) + 1, "如何通过百度安全验证 ");
    EXPECT_EQ(FindVerificationPage(page), std::nullopt) << entry.path();
  }
}

}  // namespace
}  // namespace jichuan
