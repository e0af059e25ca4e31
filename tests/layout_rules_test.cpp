/*
 * Tests the arithmetic behind the form's layout: scaling designed sizes to the text height,
 * sharing a list's width among its columns, putting a label beside a box, and stacking top panel,
 * list and bottom panel. The functions take and return plain numbers and Rects of left, top, width
 * and height, so no window is needed. Some expected places are the designed constants themselves,
 * which ties those constants to the formulas.
 */
#include "desktop/layout_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace jichuan {
namespace {

struct ScaleCase {
  std::string name;
  int designed;
  int text_height;
  int scaled;
};

class ScaleToTextHeightTest : public testing::TestWithParam<ScaleCase> {};

TEST_P(ScaleToTextHeightTest, ScalesByTheTextHeightRatio) {
  EXPECT_EQ(ScaleToTextHeight(GetParam().designed, GetParam().text_height), GetParam().scaled);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScaleToTextHeightTest,
                         testing::Values(ScaleCase{"DesignHeightKeepsEveryValue", 1134, 13, 1134},
                                         ScaleCase{"DoubleHeightDoubles", 65, 26, 130},
                                         ScaleCase{"HalfRoundsUp", 1, 19, 1},  // 19/13 = 1.46
                                         ScaleCase{"ExactHalfRoundsAwayFromZero", 13, 19, 19},
                                         ScaleCase{"PlaceRoundsToNearest", 96, 16, 118},  // 118.15
                                         ScaleCase{"NegativeFontHeightRoundsAwayFromZero", -11, 16,
                                                   -14},  // -13.54
                                         ScaleCase{"Zero", 0, 16, 0}),
                         [](const auto& info) { return info.param.name; });

TEST(ScaleToTextHeightTest, ScalesEveryEdgeOfARect) {
  // Width and height are scaled like the position: 273 * 26 / 13 = 546.
  EXPECT_EQ(ScaleToTextHeight(Rect{96, 24, 273, 21}, 26), (Rect{192, 48, 546, 42}));
}

struct ColumnsCase {
  std::string name;
  int client_width;
  std::vector<ColumnWidth> columns;
  std::vector<int> widths;
};

class AutoSizedColumnWidthsTest : public testing::TestWithParam<ColumnsCase> {};

TEST_P(AutoSizedColumnWidthsTest, SharesTheRestOfTheClientWidth) {
  EXPECT_EQ(AutoSizedColumnWidths(GetParam().client_width, GetParam().columns), GetParam().widths);
}

// A column marked true shares what the fixed ones leave: 1130 - 180 = 950. With two of them, 301 -
// 100 = 201 is split into 100 each and the odd pixel goes to the first. When the fixed columns do
// not fit, they keep their widths and the share is 0, never negative.
INSTANTIATE_TEST_SUITE_P(
    Cases, AutoSizedColumnWidthsTest,
    testing::Values(
        ColumnsCase{"FormColumnsAtDesignWidth", 1130, {{false, 180}, {true, 0}}, {180, 950}},
        ColumnsCase{"FormColumnsAtFullListWidth", 1134, {{false, 180}, {true, 0}}, {180, 954}},
        ColumnsCase{"OnePixelPastTheFixedColumns", 181, {{false, 180}, {true, 0}}, {180, 1}},
        ColumnsCase{"OnePixelShortOfTheFixedColumns", 179, {{false, 180}, {true, 0}}, {180, 0}},
        ColumnsCase{"RemainderToFirstAutoColumn",
                    301,
                    {{true, 0}, {false, 100}, {true, 0}},
                    {101, 100, 100}},
        ColumnsCase{"NarrowerThanFixedColumnsGivesZero", 100, {{false, 180}, {true, 0}}, {180, 0}},
        ColumnsCase{"NoAutoColumnKeepsWidths", 50, {{false, 180}, {false, 20}}, {180, 20}},
        ColumnsCase{"NoColumns", 500, {}, {}}),
    [](const auto& info) { return info.param.name; });

TEST(PlaceLabelLeftOfTest, DesignedValuesGiveTheDesignedLabelPlace) {
  EXPECT_EQ(PlaceLabelLeftOf(kKeywordBoxPlace, 48, 13, kKeywordLabelSpacing),
            (Rect{45, 28, 48, 13}));
}

TEST(PlaceLabelLeftOfTest, OddDifferenceRoundsTowardZero) {
  // (20 - 13) / 2 = 3; a label taller than the box stands above its top.
  EXPECT_EQ(PlaceLabelLeftOf(Rect{10, 10, 50, 20}, 5, 13, 0), (Rect{5, 13, 5, 13}));
  // (10 - 13) / 2 is -1, so the top is 9; rounding down would give 8.
  EXPECT_EQ(PlaceLabelLeftOf(Rect{10, 10, 50, 10}, 5, 13, 0), (Rect{5, 9, 5, 13}));
}

TEST(PlaceAlignedChildrenTest, DesignedClientAreaGivesTheDesignedPlaces) {
  // The arguments are client width, client height, top panel height and bottom panel height. The
  // list gets 629 - 65 - 69 = 495.
  const AlignedPlaces places = PlaceAlignedChildren(1134, 629, 65, 69);
  EXPECT_EQ(places.top_panel, kTopPanelPlace);
  EXPECT_EQ(places.result_list, (Rect{0, 65, 1134, 495}));
  EXPECT_EQ(places.bottom_panel, kBottomPanelPlace);
}

TEST(PlaceAlignedChildrenTest, ListTakesTheChangeOfHeight) {
  // Both panels keep their heights, so the list shrinks to 300 - 65 - 69 = 166 and the bottom
  // panel starts at 65 + 166 = 231.
  const AlignedPlaces places = PlaceAlignedChildren(800, 300, 65, 69);
  EXPECT_EQ(places.top_panel, (Rect{0, 0, 800, 65}));
  EXPECT_EQ(places.result_list, (Rect{0, 65, 800, 166}));
  EXPECT_EQ(places.bottom_panel, (Rect{0, 231, 800, 69}));
}

TEST(PlaceAlignedChildrenTest, TooShortClientAreaLeavesTheListEmpty) {
  // The panels need 134 of the 100 pixels. The list's height stops at 0, and the bottom panel
  // starts right below the top one, running past the client area instead of covering the top
  // panel.
  const AlignedPlaces places = PlaceAlignedChildren(800, 100, 65, 69);
  EXPECT_EQ(places.result_list, (Rect{0, 65, 800, 0}));
  EXPECT_EQ(places.bottom_panel, (Rect{0, 65, 800, 69}));
}

}  // namespace
}  // namespace jichuan
