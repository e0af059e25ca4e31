// The crossing of the Win32 window's texts: GBK byte text to and from UTF-16.
#include "win32/wide_text.h"

#include <gtest/gtest.h>

#include <string>

namespace jichuan::win32 {
namespace {

struct CrossingCase {
  std::string name;
  ByteText gbk;
  std::wstring wide;
};

class WideTextTest : public testing::TestWithParam<CrossingCase> {};

TEST_P(WideTextTest, CrossesBothWays) {
  EXPECT_EQ(WideText(GetParam().gbk), GetParam().wide);
  EXPECT_EQ(GbkText(GetParam().wide), GetParam().gbk);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WideTextTest,
    testing::Values(CrossingCase{"Empty", "", L""}, CrossingCase{"Ascii", "URL", L"URL"},
                    CrossingCase{"Chinese", "\xB9\xD8\xBC\xFC\xB4\xCA\xA3\xBA", L"关键词："},
                    CrossingCase{"ZeroByteKept", ByteText(std::string("a\0b", 3)),
                                 std::wstring(L"a\0b", 3)}),
    [](const auto& info) { return info.param.name; });

TEST(WideTextTest, WhatOneSideCannotHoldBecomesItsReplacement) {
  // A lead byte with no trail: no GBK character, so U+FFFD on screen.
  EXPECT_EQ(WideText("a\xB0"), L"a\uFFFD");
  // Thai has no GBK form: "?" inside.
  EXPECT_EQ(GbkText(L"\u0E01x"), ByteText("?x"));
}

}  // namespace
}  // namespace jichuan::win32
