/*
 * Checks the text of a command line that a user can paste to carry on a search. One table feeds
 * single words to ShellWord and compares the quoted result, with separate expectations for Windows
 * and for other platforms because the quoting differs. The other feeds whole argument lists to
 * ResumeCommand, whose cases use only words that need no quotes, so they hold on either platform.
 */
#include "cli/run/resume_command.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace jichuan {
namespace {

struct WordCase {
  std::string name;
  std::string word;
  std::string shown;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the
// struct's raw content.
void PrintTo(const WordCase& c, std::ostream* os) { *os << c.name; }

class ShellWordTest : public testing::TestWithParam<WordCase> {};

TEST_P(ShellWordTest, QuotesOnlyWhatTheShellWouldRead) {
  EXPECT_EQ(ShellWord(GetParam().word), GetParam().shown);
}

#ifdef _WIN32
// Backslashes are doubled only where they run into a quote. In BackslashBeforeQuote, a\"b becomes
// "a\\\"b": one backslash doubled, then one more to escape the quote. TrailingBackslash doubles
// its last one so that it does not escape the closing quote, while the one in C:\x y stays single.
INSTANTIATE_TEST_SUITE_P(
    Words, ShellWordTest,
    testing::Values(WordCase{"Plain", "--keywords", "--keywords"},
                    WordCase{"Path", "C:/data/k.txt", "C:/data/k.txt"},
                    WordCase{"Empty", "", "\"\""}, WordCase{"Blank", "a b", "\"a b\""},
                    WordCase{"Chinese", "霁川", "\"霁川\""},
                    WordCase{"DoubleQuote", "a\"b", "\"a\\\"b\""},
                    WordCase{"BackslashBeforeQuote", "a\\\"b", "\"a\\\\\\\"b\""},
                    WordCase{"TrailingBackslash", "a b\\", "\"a b\\\\\""},
                    WordCase{"InnerBackslash", "C:\\x y", "\"C:\\x y\""}),
    [](const testing::TestParamInfo<WordCase>& info) { return info.param.name; });
#else
// Inside single quotes a POSIX shell takes everything literally, so $HOME and a\b need no escapes.
// A single quote cannot appear there: it's closes the quotes, adds \' and opens them again, giving
// 'it'\''s'.
INSTANTIATE_TEST_SUITE_P(
    Words, ShellWordTest,
    testing::Values(
        WordCase{"Plain", "--keywords", "--keywords"}, WordCase{"Path", "/tmp/k.txt", "/tmp/k.txt"},
        WordCase{"Option",
                 "--engine=http://127.0.0.1:80/s?wd=", "'--engine=http://127.0.0.1:80/s?wd='"},
        WordCase{"Empty", "", "''"}, WordCase{"Blank", "a b", "'a b'"},
        WordCase{"Chinese", "霁川", "'霁川'"}, WordCase{"SingleQuote", "it's", "'it'\\''s'"},
        WordCase{"Dollar", "$HOME", "'$HOME'"}, WordCase{"Backslash", "a\\b", "'a\\b'"}),
    [](const testing::TestParamInfo<WordCase>& info) { return info.param.name; });
#endif

struct ResumeCase {
  std::string name;
  // Views into string literals, which outlive the test; a view of a temporary string would dangle
  // by the time the test runs.
  std::vector<std::string_view> args;
  // Empty means that no --start-at is added to the command.
  std::string start_at;
  std::string command;
};

void PrintTo(const ResumeCase& c, std::ostream* os) { *os << c.name; }

class ResumeCommandTest : public testing::TestWithParam<ResumeCase> {};

TEST_P(ResumeCommandTest, GivesTheSameOptionsStartingAtTheKeyword) {
  EXPECT_EQ(ResumeCommand(GetParam().args, GetParam().start_at), GetParam().command);
}

// Both spellings of an earlier option go, "--start-at a" with its value and "--start-at=a", and
// the new one goes after the remaining options. It has to come before "--", since whatever follows
// that is read as a keyword.
INSTANTIATE_TEST_SUITE_P(
    Commands, ResumeCommandTest,
    testing::Values(
        ResumeCase{"StartAtAdded",
                   {"--keywords", "k.txt", "--format", "json"},
                   "b",
                   "jichuan-search --keywords k.txt --format json --start-at b"},
        ResumeCase{"EarlierStartAtReplaced",
                   {"--start-at", "a", "--keywords", "k.txt", "--start-at=a"},
                   "c",
                   "jichuan-search --keywords k.txt --start-at c"},
        ResumeCase{"BeforeTheEndOfOptions",
                   {"--delay", "0", "--", "kw"},
                   "",
                   "jichuan-search --delay 0 -- kw"},
        ResumeCase{"OneKeywordAsGiven", {"kw", "--pages", "3"}, "", "jichuan-search kw --pages 3"},
        // A keyword that looks like the option after "--" stays a keyword.
        ResumeCase{"StartAtAfterTheEndOfOptions",
                   {"--keywords", "k", "--", "--start-at"},
                   "x",
                   "jichuan-search --keywords k --start-at x -- --start-at"}),
    [](const testing::TestParamInfo<ResumeCase>& info) { return info.param.name; });

}  // namespace
}  // namespace jichuan
