// The shared window values that are worked out rather than stated: the title
// from the executable's path, the opener's filter, the GBK captions.
#include <gtest/gtest.h>

#include <string>

#include "desktop/application_title.h"
#include "desktop/form_layout.h"
#include "desktop/maker_contact.h"
#include "desktop/web_address.h"
#include "search/code_page.h"

namespace jichuan {
namespace {

// Input and output are raw GBK bytes, wrapped in ByteText by the tests that use them.
struct TextCase {
  std::string name;
  std::string input;
  std::string output;
};

class FileNameOfPathTest : public testing::TestWithParam<TextCase> {};

// The cut falls after the last separator, which may be a backslash or a slash. A path that ends in
// a separator therefore gives an empty name. The search has to step by whole GBK characters: in D5
// 5C the second byte equals a backslash but belongs to the character before it.
TEST_P(FileNameOfPathTest, CutsTheFolder) {
  EXPECT_EQ(FileNameOfPath(ByteText(GetParam().input)), ByteText(GetParam().output));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileNameOfPathTest,
    testing::Values(TextCase{"WindowsFolder", "C:\\Apps\\JICHUAN.EXE", "JICHUAN.EXE"},
                    TextCase{"SlashFolder", "/opt/bin/jichuan", "jichuan"},
                    TextCase{"NoFolder", "jichuan.exe", "jichuan.exe"},
                    TextCase{"TrailingSeparator", "C:\\Apps\\", ""},
                    // D5 5C is one character whose trail byte is a backslash.
                    TextCase{"TrailByteBackslashIsNoSeparator", "C:\\\xD5\x5C.exe", "\xD5\x5C.exe"},
                    TextCase{"Empty", "", ""}),
    [](const auto& info) { return info.param.name; });

class TitleFromFileNameTest : public testing::TestWithParam<TextCase> {};

// "SAMPLE.TOOL.EXE" is first cut to "SAMPLE", then the first character is kept and the rest
// lower-cased, giving "Sample". A name that begins with a dot has nothing before the cut and gives
// an empty title. Lower-casing goes by character, not by byte, or the trail byte 5A would turn
// into 7A and change the Chinese character.
TEST_P(TitleFromFileNameTest, CutsAtTheFirstDotAndLowerCasesTheRest) {
  EXPECT_EQ(TitleFromFileName(ByteText(GetParam().input)), ByteText(GetParam().output));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TitleFromFileNameTest,
    testing::Values(TextCase{"SeveralDots", "SAMPLE.TOOL.EXE", "Sample"},
                    TextCase{"NoDot", "JICHUAN", "Jichuan"}, TextCase{"LeadingDot", ".HIDDEN", ""},
                    // 81 5A is one character whose trail byte is the letter Z.
                    TextCase{"TrailByteInAToZIsNoLetter", "X\x81\x5AQ.EXE", "X\x81\x5Aq"},
                    TextCase{"DoubleByteFirstCharacterKept",
                             "\x81\x5A"
                             "AB.EXE",
                             "\x81\x5A"
                             "ab"}),
    [](const auto& info) { return info.param.name; });

struct AddressCase {
  std::string name;
  std::string text;
  bool opened;
};

class IsWebAddressTest : public testing::TestWithParam<AddressCase> {};

TEST_P(IsWebAddressTest, OpensOnlyHttpAndHttps) {
  EXPECT_EQ(IsWebAddress(ByteText(GetParam().text)), GetParam().opened);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IsWebAddressTest,
    testing::Values(AddressCase{"Http", "http://www.baidu.com/link?url=x", true},
                    AddressCase{"HttpsUpperCase", "HTTPS://X", true},
                    AddressCase{"SchemeAlone", "http://", true}, AddressCase{"Empty", "", false},
                    AddressCase{"LeadingBlank", " http://x", false},
                    AddressCase{"OneSlash", "http:/x", false},
                    AddressCase{"OtherScheme", "file:///C:/Windows/notepad.exe", false},
                    AddressCase{"Markup", "<a href=http://x>", false},
                    AddressCase{"BareHost", "www.example.com", false}),
    [](const auto& info) { return info.param.name; });

// The captions are held as GBK bytes, so they are widened to UTF-8 here to be compared with
// readable literals. The window caption has ten characters of two bytes each, hence the length of
// 20; a character replaced by "?" would make it shorter.
TEST(FormCaptionsTest, AreTheGbkFormsOfTheDesignedTexts) {
  EXPECT_EQ(GbkToUtf8(WindowCaption().View()), "霁川商业情报搜集系统");
  EXPECT_EQ(GbkToUtf8(FetchButtonCaption().View()), "抓取最新情报");
  EXPECT_EQ(GbkToUtf8(KeywordLabelCaption().View()), "关键词：");
  EXPECT_EQ(GbkToUtf8(TitleColumnCaption().View()), "标题");
  EXPECT_EQ(GbkToUtf8(SupportLineCaption().View()), "如遇软件问题请进官网：");
  EXPECT_EQ(GbkToUtf8(KeywordImeName().View()), "中文(简体) - 手心输入法");
  EXPECT_EQ(GbkToUtf8(kHeiTiFamily), "黑体");
  // 霁 is outside GB2312 but inside GBK: two bytes, not a "?".
  EXPECT_EQ(WindowCaption().Length(), 20);
}

// The number is read from the same function the caption is compared against, so changing it does
// not break this test. What is fixed is the wording and that the number comes last.
TEST(FormCaptionsTest, ContactLineEndsInTheMessengerNumber) {
  EXPECT_EQ(ContactLineCaption(), ByteText(Utf8ToGbk("，或加QQ：")) + MakerMessengerNumber());
}

// The address must also pass the opener's own filter, or a click on the link would be refused by
// IsWebAddress.
TEST(MakerContactTest, LinkOpensTheHostAsAWebAddress) {
  EXPECT_EQ(MakerSiteAddress(), "http://" + MakerHost());
  EXPECT_TRUE(IsWebAddress(MakerSiteAddress()));
}

}  // namespace
}  // namespace jichuan
