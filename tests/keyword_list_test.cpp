#include "cli/keyword_list.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line_failure.h"

namespace jichuan {
namespace {

struct KeywordCase {
  const char* name;
  std::string file;
  std::vector<std::string> keywords;
};

TEST(ReadKeywordLinesTest, OneKeywordALine) {
  const KeywordCase cases[] = {
      {"Empty", "", {}},
      {"LastLineWithoutLineEnd", "a\nb", {"a", "b"}},
      {"CrLf", "霁川\r\n西昌\r\n", {"霁川", "西昌"}},
      {"BlankLinesPassedOver", "\n  \n\t\r\na\n\n", {"a"}},
      {"CommentsPassedOver", "# brands\n  # indented\na # not a comment\n", {"a # not a comment"}},
      {"BlanksAroundTrimmedInsideKept", "  西昌 卫星 \n", {"西昌 卫星"}},
      {"ByteOrderMarkAtStart", "\xEF\xBB\xBF#x\nkw\n", {"kw"}},
      {"ByteOrderMarkLaterStays",
       "a\n\xEF\xBB\xBF"
       "b\n",
       {"a",
        "\xEF\xBB\xBF"
        "b"}},
  };
  for (const KeywordCase& c : cases) {
    std::istringstream in(c.file);
    EXPECT_EQ(ReadKeywordLines(in), c.keywords) << c.name;
  }
}

TEST(ReadKeywordFileTest, DashIsStandardInputAndAMissingFileFails) {
  std::istringstream in("kw\n");
  EXPECT_EQ(ReadKeywordFile("-", in), std::vector<std::string>{"kw"});
  try {
    ReadKeywordFile("/nonexistent/keywords.txt", in);
    ADD_FAILURE() << "no failure";
  } catch (const CommandLineFailure& failure) {
    EXPECT_NE(failure.Message().Bytes().find("/nonexistent/keywords.txt"), std::string::npos);
  }
}

}  // namespace
}  // namespace jichuan
