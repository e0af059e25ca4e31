/*
 * Two tables of status lines are read by ReadStatusLine: lines it accepts, with the code, reply
 * text and version 1.0 mark it must give, and lines it refuses with MalformedReplyFailure.
 * Together the rows pin that words are split at single blanks, that the second word must be a
 * whole number, and that the first need not look like a version at all.
 */
#include "fetch/status_line.h"

#include <gtest/gtest.h>

#include <string>

#include "fetch/fetch_failure.h"

namespace jichuan {
namespace {

struct Accepted {
  const char* name;
  const char* line;
  int32_t code;
  // Everything from the code to the end of the line, the code included. A trailing blank stays:
  // "HTTP/1.1 200 " gives "200 ".
  const char* reply_text;
  bool version_1_0;
};

class StatusLineAccepted : public ::testing::TestWithParam<Accepted> {};

TEST_P(StatusLineAccepted, CodeAndReplyText) {
  const StatusLine status = ReadStatusLine(GetParam().line);
  EXPECT_EQ(status.code, GetParam().code);
  EXPECT_EQ(status.reply_text, ByteText(GetParam().reply_text));
  EXPECT_EQ(status.names_version_1_0, GetParam().version_1_0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StatusLineAccepted,
    ::testing::Values(Accepted{"Ok", "HTTP/1.1 200 OK", 200, "200 OK", false},
                      Accepted{"NotFound", "HTTP/1.1 404 Not Found", 404, "404 Not Found", false},
                      Accepted{"NoReasonPhrase", "HTTP/1.1 200", 200, "200", false},
                      Accepted{"BlankAfterCode", "HTTP/1.1 200 ", 200, "200 ", false},
                      Accepted{"Version10", "HTTP/1.0 302 Found", 302, "302 Found", true},
                      Accepted{"LowerCaseVersion10", "http/1.0 200 OK", 200, "200 OK", true},
                      Accepted{"Version100IsNot10", "HTTP/1.00 200 OK", 200, "200 OK", false},
                      Accepted{"FourDigitCode", "HTTP/2 2000 Odd", 2000, "2000 Odd", false},
                      Accepted{"AnyPrefixAndGbkReason", "X 7 \xB3\xC9\xB9\xA6", 7,
                               "7 \xB3\xC9\xB9\xA6", false},
                      Accepted{"NegativeCode", "HTTP/1.1 -1 x", -1, "-1 x", false}),
    [](const auto& info) { return std::string(info.param.name); });

struct Refused {
  const char* name;
  const char* line;
  // The second word as it stood in the line, or empty when there is none.
  const char* carried;
};

class StatusLineRefused : public ::testing::TestWithParam<Refused> {};

TEST_P(StatusLineRefused, CarriesTheCodeText) {
  try {
    ReadStatusLine(GetParam().line);
    // Reached only when nothing was thrown. A failure of another type passes the catch below, and
    // GoogleTest fails the test for it.
    FAIL() << "no failure for '" << GetParam().line << "'";
  } catch (const MalformedReplyFailure& failure) {
    EXPECT_EQ(failure.Text(), ByteText(GetParam().carried));
  }
}

// Two blanks hold an empty word between them, so "HTTP/1.1  200 OK" carries "". A leading blank
// makes the first word empty and "HTTP/1.1" the second. 99999999999 is all digits but above
// 2147483647, the most an int32_t code holds.
INSTANTIATE_TEST_SUITE_P(
    Table, StatusLineRefused,
    ::testing::Values(Refused{"LetterCode", "HTTP/1.1 abc", "abc"},
                      Refused{"LetterCodeBeforeMoreWords", "HTTP/1.1 abc def", "abc"},
                      Refused{"EmptyLine", "", ""}, Refused{"VersionAlone", "HTTP/1.1", ""},
                      Refused{"BlankAfterVersion", "HTTP/1.1 ", ""},
                      Refused{"TwoBlanksBeforeCode", "HTTP/1.1  200 OK", ""},
                      Refused{"LeadingBlankShiftsTheWords", " HTTP/1.1 200", "HTTP/1.1"},
                      Refused{"LetterInCode", "HTTP/1.1 20x OK", "20x"},
                      Refused{"CodeOverflows", "HTTP/1.1 99999999999 OK", "99999999999"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace jichuan
