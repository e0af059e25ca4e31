#include "cli/cli_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace jichuan {
namespace {

using std::chrono::milliseconds;

CliOptions Parse(std::vector<std::string_view> args) { return ParseCliOptions(args); }

TEST(CliOptionsTest, DefaultsForAKeyword) {
  CliOptions options = Parse({"霁川"});
  EXPECT_FALSE(options.help);
  EXPECT_EQ(options.keyword_utf8, "霁川");
  EXPECT_FALSE(options.page_path);
  EXPECT_EQ(options.format, OutputFormat::kTsv);
  EXPECT_EQ(options.encoding, OutputEncoding::kUtf8);
  EXPECT_FALSE(options.engine_prefix);
  EXPECT_FALSE(options.timeout);
  EXPECT_FALSE(options.save_page_path);
}

struct KeywordCase {
  std::vector<std::string_view> args;
  std::string keyword;
};

class CliKeywordTest : public testing::TestWithParam<KeywordCase> {};

TEST_P(CliKeywordTest, JoinsKeywordWordsWithSingleBlanks) {
  EXPECT_EQ(Parse(GetParam().args).keyword_utf8, GetParam().keyword);
}

INSTANTIATE_TEST_SUITE_P(Words, CliKeywordTest,
                         testing::Values(KeywordCase{{"a", "b", "c"}, "a b c"},
                                         // Words keep their own blanks; the run trims the whole.
                                         KeywordCase{{" a ", "b"}, " a  b"},
                                         KeywordCase{{"a", "--format", "csv", "b"}, "a b"},
                                         KeywordCase{{"--", "--format", "-x"}, "--format -x"},
                                         KeywordCase{{"-"}, "-"}, KeywordCase{{"", ""}, " "},
                                         KeywordCase{{"100%", "(x)", "a+b"}, "100% (x) a+b"}));

TEST(CliOptionsTest, ReadsEveryOptionInBothForms) {
  CliOptions spaced = Parse({"--format", "json", "--encoding", "gbk", "--engine",
                             "http://127.0.0.1:8080/s?ie=gbk&wd=", "--timeout", "2.5",
                             "--save-page", "out.html", "kw"});
  CliOptions joined = Parse({"--format=json", "--encoding=gbk",
                             "--engine=http://127.0.0.1:8080/s?ie=gbk&wd=", "--timeout=2.5",
                             "--save-page=out.html", "kw"});
  for (const CliOptions& options : {spaced, joined}) {
    EXPECT_EQ(options.format, OutputFormat::kJson);
    EXPECT_EQ(options.encoding, OutputEncoding::kGbk);
    EXPECT_EQ(options.engine_prefix, "http://127.0.0.1:8080/s?ie=gbk&wd=");
    EXPECT_EQ(options.timeout, milliseconds(2500));
    EXPECT_EQ(options.save_page_path, "out.html");
    EXPECT_EQ(options.keyword_utf8, "kw");
  }
}

TEST(CliOptionsTest, PageTakesAFileOrStandardInput) {
  EXPECT_EQ(Parse({"--page", "saved.html"}).page_path, "saved.html");
  EXPECT_EQ(Parse({"--page", "-", "--format", "csv"}).page_path, "-");
}

struct ValueCase {
  std::string_view value;
  OutputFormat format;
};

TEST(CliOptionsTest, FormatsAndEncodings) {
  for (auto [value, format] :
       {ValueCase{"tsv", OutputFormat::kTsv}, ValueCase{"csv", OutputFormat::kCsv},
        ValueCase{"json", OutputFormat::kJson}}) {
    EXPECT_EQ(Parse({"--format", value, "k"}).format, format) << value;
  }
  EXPECT_EQ(Parse({"--encoding", "utf-8", "k"}).encoding, OutputEncoding::kUtf8);
  EXPECT_EQ(Parse({"--encoding", "utf8", "k"}).encoding, OutputEncoding::kUtf8);
  EXPECT_EQ(Parse({"--encoding", "gbk", "k"}).encoding, OutputEncoding::kGbk);
}

TEST(CliOptionsTest, TimeoutRoundsUpToWholeMilliseconds) {
  EXPECT_EQ(Parse({"--timeout", "30", "k"}).timeout, milliseconds(30'000));
  EXPECT_EQ(Parse({"--timeout", "0.0001", "k"}).timeout, milliseconds(1));
  EXPECT_EQ(Parse({"--timeout", "86400", "k"}).timeout, milliseconds(86'400'000));
}

TEST(CliOptionsTest, HelpWinsWhereverItStands) {
  EXPECT_TRUE(Parse({"--help"}).help);
  EXPECT_TRUE(Parse({"-h"}).help);
  EXPECT_TRUE(Parse({"kw", "--help", "--bogus"}).help);
}

struct UsageCase {
  std::vector<std::string_view> args;
  std::string message_part;
};

class CliUsageTest : public testing::TestWithParam<UsageCase> {};

TEST_P(CliUsageTest, RefusesWithAMessageNamingTheProblem) {
  try {
    Parse(GetParam().args);
    ADD_FAILURE() << "accepted";
  } catch (const UsageFailure& failure) {
    EXPECT_NE(failure.Message().Bytes().find(GetParam().message_part), std::string::npos)
        << failure.Message().Bytes();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Errors, CliUsageTest,
    testing::Values(UsageCase{{}, "a KEYWORD or --page is needed"},
                    UsageCase{{"--format", "csv"}, "a KEYWORD or --page is needed"},
                    UsageCase{{"--frmat", "csv", "k"}, "unknown option --frmat"},
                    UsageCase{{"-x", "k"}, "unknown option -x"},
                    UsageCase{{"--help=yes"}, "unknown option --help"},
                    UsageCase{{"k", "--format"}, "--format needs a value"},
                    UsageCase{{"k", "--format", "xml"},
                              "--format takes tsv, csv or json, not \"xml\""},
                    UsageCase{{"k", "--format", "TSV"}, "not \"TSV\""},
                    UsageCase{{"k", "--encoding", "latin1"}, "--encoding takes utf-8 or gbk"},
                    UsageCase{{"k", "--timeout", "0"}, "--timeout takes"},
                    UsageCase{{"k", "--timeout", "-1"}, "--timeout takes"},
                    UsageCase{{"k", "--timeout", "1s"}, "--timeout takes"},
                    UsageCase{{"k", "--timeout", ""}, "--timeout takes"},
                    UsageCase{{"k", "--timeout", "nan"}, "--timeout takes"},
                    UsageCase{{"k", "--timeout", "1e3"}, "--timeout takes"},
                    UsageCase{{"k", "--timeout", "86401"}, "--timeout takes"},
                    UsageCase{{"k", "--engine="}, "--engine takes a non-empty value"},
                    UsageCase{{"k", "--save-page", ""}, "--save-page takes a non-empty value"},
                    UsageCase{{"--page", ""}, "--page takes a non-empty value"},
                    UsageCase{{"k", "--format", "csv", "--format=json"}, "--format is given twice"},
                    UsageCase{{"--page", "p.html", "k"}, "--page takes no KEYWORD"},
                    UsageCase{{"--page", "p.html", ""}, "--page takes no KEYWORD"},
                    UsageCase{{"--page", "p.html", "--engine", "http://h/s?wd="}, "need a search"},
                    UsageCase{{"--page", "p.html", "--timeout", "3"}, "need a search"},
                    UsageCase{{"--page", "p.html", "--save-page", "s.html"}, "need a search"}));

}  // namespace
}  // namespace jichuan
