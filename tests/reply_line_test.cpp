/*
 * Checks how FindLineEnd looks for the first line end in a buffer that may still be growing. One
 * table drives one test, and each row expects an end that is found, not there yet, or too far away
 * for the limit. The two sizes are compared only when an end was found.
 */
#include "fetch/reply_line.h"

#include <gtest/gtest.h>

#include <string>

namespace jichuan {
namespace {

using Kind = LineEnd::Kind;

// `known_open` counts leading bytes already known to hold no LF, so the search may start after
// them. Both sizes still count from the start of `bytes`: "abc\nd" with 2 known gives 3 and 4.
struct LineCase {
  const char* name;
  std::string bytes;
  std::size_t known_open;
  uint64_t limit;
  Kind kind;
  std::size_t text_size;
  std::size_t total_size;
};

class FindLineEndCase : public ::testing::TestWithParam<LineCase> {};

TEST_P(FindLineEndCase, EndAndSizes) {
  const LineCase& c = GetParam();
  const LineEnd end = FindLineEnd(c.bytes, c.known_open, c.limit);
  EXPECT_EQ(end.kind, c.kind);
  if (c.kind == Kind::kFound) {
    EXPECT_EQ(end.text_size, c.text_size);
    EXPECT_EQ(end.total_size, c.total_size);
  }
}

// With a limit of 3, "ab" can still be ended by an LF as its third byte, but "abc" cannot, so it
// is too long before any LF is seen.
INSTANTIATE_TEST_SUITE_P(
    Table, FindLineEndCase,
    ::testing::Values(LineCase{"CrLf", "ab\r\ncd", 0, 100, Kind::kFound, 2, 4},
                      LineCase{"BareLf", "ab\ncd", 0, 100, Kind::kFound, 2, 3},
                      LineCase{"EmptyLine", "\r\nx", 0, 100, Kind::kFound, 0, 2},
                      LineCase{"EmptyBareLf", "\n", 0, 100, Kind::kFound, 0, 1},
                      // Only the CR right before the LF belongs to the end.
                      LineCase{"CrInside", "a\rb\r\r\n", 0, 100, Kind::kFound, 4, 6},
                      LineCase{"LoneCrIsNoEnd", "ab\r", 0, 100, Kind::kNotYet, 0, 0},
                      LineCase{"Unfinished", "ab", 0, 100, Kind::kNotYet, 0, 0},
                      LineCase{"NothingYet", "", 0, 100, Kind::kNotYet, 0, 0},
                      LineCase{"KnownOpenSkipsNoLf", "abc\nd", 2, 100, Kind::kFound, 3, 4},
                      LineCase{"KnownOpenPastTheEnd", "ab", 5, 100, Kind::kNotYet, 0, 0},
                      // The limit counts the line end.
                      LineCase{"EndsAtTheLimit", "ab\r\n", 0, 4, Kind::kFound, 2, 4},
                      LineCase{"EndsPastTheLimit", "ab\r\n", 0, 3, Kind::kTooLong, 0, 0},
                      LineCase{"NoLfWithinTheLimit", "abc", 0, 3, Kind::kTooLong, 0, 0},
                      LineCase{"NoLfBelowTheLimit", "ab", 0, 3, Kind::kNotYet, 0, 0},
                      LineCase{"NoRoomAtAll", "", 0, 0, Kind::kTooLong, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace jichuan
