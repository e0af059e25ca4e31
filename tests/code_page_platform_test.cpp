// Where the system's own GBK conversion shapes the answer: the characters GBK
// lacks that Windows narrows to a best-fit equivalent and iconv to "?", and
// the lead bytes the system reports for code page 936.
#include <string>

#include <gtest/gtest.h>

#include "search/byte_text.h"
#include "search/code_page.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace jichuan {
namespace {

struct NarrowingCase {
  std::string name;
  std::u16string units;
  std::string linux_gbk;
  std::string windows_gbk;
};

class PlatformNarrowingTest : public ::testing::TestWithParam<NarrowingCase> {};

// Narrowing follows the system, as the window's conversion does on Windows:
// there a character with a best-fit equivalent becomes that equivalent.
TEST_P(PlatformNarrowingTest, FollowsTheSystem) {
#ifdef _WIN32
  const std::string& expected = GetParam().windows_gbk;
#else
  const std::string& expected = GetParam().linux_gbk;
#endif
  EXPECT_EQ(NarrowUtf16ToGbk(GetParam().units), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Characters, PlatformNarrowingTest,
    ::testing::Values(
        // Differs: Windows gives GBK's small a with grave for the capital.
        NarrowingCase{"CapitalAWithGrave", u"\u00C0", "?", "\xA8\xA4"},
        // Agree: in GBK, or without an equivalent on either.
        NarrowingCase{"SmallUWithDiaeresis", u"\u00FC", "\xA8\xB9", "\xA8\xB9"},
        NarrowingCase{"EuroSign", u"\u20AC", "\x80", "\x80"},
        NarrowingCase{"SharpS", u"\u00DF", "?", "?"},
        NarrowingCase{"FaceBeyondTheBasicPlane", u"\U0001F600", "?", "?"},
        NarrowingCase{"LoneSurrogate", u"a\xD800z", "a?z", "a?z"},
        NarrowingCase{"ChineseAndZero", std::u16string(u"\u9701\0b", 3),
                      std::string("\xF6\xAB\0b", 4), std::string("\xF6\xAB\0b", 4)}),
    [](const ::testing::TestParamInfo<NarrowingCase>& info) { return info.param.name; });

#ifdef _WIN32

// The lead bytes that the scan and the searches assume are those the system
// reports for code page 936.
TEST(SystemLeadBytesTest, CodePage936ReportsTheGbkSet) {
  CPINFO info{};
  ASSERT_TRUE(GetCPInfo(936, &info));
  ASSERT_EQ(info.MaxCharSize, 2u);
  bool reported[256] = {};
  for (int range = 0; range + 1 < MAX_LEADBYTES && info.LeadByte[range] != 0; range += 2) {
    for (int b = info.LeadByte[range]; b <= info.LeadByte[range + 1]; ++b) reported[b] = true;
  }
  for (int b = 0; b < 256; ++b) {
    EXPECT_EQ(reported[b], LeadByteSet::Gbk().Contains(static_cast<unsigned char>(b))) << b;
  }
}

#endif

}  // namespace
}  // namespace jichuan
