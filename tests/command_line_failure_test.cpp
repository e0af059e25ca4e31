/*
 * Checks the wording of failures reported on the command line. File failures take their reason
 * from errno, and FailureText turns different failure kinds into the text to show, in UTF-8 and
 * with or without an added full stop.
 */
#include "cli/command_line_failure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "fetch/fetch_failure.h"

namespace jichuan {
namespace {

// errno is set right before each failure is built, since an intervening library call could change
// it. Zero means no reason is known, and then the message ends after the file name without a
// colon.
TEST(FileFailureTest, SystemReasonFollowsWhenThereIsOne) {
  errno = ENOENT;
  EXPECT_EQ(
      FileFailure("open the page", "情报.html").Message().Bytes(),
      "jichuan-search: cannot open the page 情报.html: " + std::string(std::strerror(ENOENT)));
  errno = 0;
  EXPECT_EQ(FileFailure("read the page from", "standard input").Message().Bytes(),
            "jichuan-search: cannot read the page from standard input");
}

// The pointer is to the base class, so one table can hold several kinds and FailureText has to
// tell them apart at run time.
struct TextCase {
  std::string name;
  std::shared_ptr<const Failure> failure;
  std::string text;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of a dump of
// the struct's bytes.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class FailureTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(FailureTextTest, ShowsAsTheErrorBoxOrAsGiven) {
  EXPECT_EQ(FailureText(*GetParam().failure), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FailureTextTest,
    testing::Values(
        TextCase{"ReplyGainsAFullStop", std::make_shared<ReplyFailure>(404, "404 Not Found"),
                 "404 Not Found."},
        // GBK "霁川" in the message, UTF-8 on standard error.
        TextCase{"GbkBecomesUtf8", std::make_shared<Failure>(ByteText("\xF6\xAB\xB4\xA8")),
                 "霁川."},
        // UTF-8 already, and shown without a full stop.
        TextCase{"CommandLineAsGiven",
                 std::make_shared<CommandLineFailure>("jichuan-search: cannot open 霁川"),
                 "jichuan-search: cannot open 霁川"},
        TextCase{"SilentShowsNothing", std::make_shared<SilentFailure>(), ""}),
    [](const testing::TestParamInfo<TextCase>& info) { return info.param.name; });

}  // namespace
}  // namespace jichuan
