#include "search/command_line_word.h"

#include <gtest/gtest.h>

#include <string>

namespace jichuan {
namespace {

// The same words narrow and wide: only backslashes before a double quote, or
// before the closing one, are doubled.
TEST(CommandLineWordTest, QuotesAsTheWindowsParserReadsBack) {
  const struct {
    const char* name;
    std::string word;
    std::string quoted;
  } cases[] = {
      {"Plain", "a b", "\"a b\""},
      {"Empty", "", "\"\""},
      {"InnerQuote", "a\"b", "\"a\\\"b\""},
      {"BackslashesBeforeQuote", "a\\\\\"b", "\"a\\\\\\\\\\\"b\""},
      {"BackslashAtTheEnd", "d\\", "\"d\\\\\""},
      {"BackslashInside", "C:\\a b\\c", "\"C:\\a b\\c\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WindowsCommandLineWord(std::string_view(c.word)), c.quoted) << c.name;
    const std::wstring wide(c.word.begin(), c.word.end());
    EXPECT_EQ(WindowsCommandLineWord(std::wstring_view(wide)),
              std::wstring(c.quoted.begin(), c.quoted.end()))
        << c.name;
  }
}

}  // namespace
}  // namespace jichuan
