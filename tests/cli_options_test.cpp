/*
 * Checks how ParseCliOptions turns command-line words into a CliOptions, and which word lists it
 * refuses with a UsageFailure. Accepted input is compared field by field, in plain tests and in
 * parameterized suites; refused input runs through the single body of CliUsageTest, fed by several
 * tables that pair arguments with a part of the expected message. The help text and the option
 * table are checked as data beside them. Tests share no state and can run in any order. The
 * accepted ends of a range and the refused values just past them stand in different places, so
 * moving a limit means changing both.
 */
#include "cli/cli_options.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace jichuan {
namespace {

using std::chrono::milliseconds;

// Lets a test write its arguments as a braced list, without the program's name in front. The words
// are views, so text built at run time must outlive the call, as the std::string cases further
// down do. A refusal passes through as the exception ParseCliOptions throws.
CliOptions Parse(std::vector<std::string_view> args) { return ParseCliOptions(args); }

// Two kinds of default are told apart here: format and encoding hold a concrete value when not
// given, while the engine, the timeout and the paths stay unset, so later code can tell "not
// given" from any value a user could write.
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

// One accepted command line and the keyword it must give. The name becomes part of the test's
// name, and the views in args point at string literals, which live as long as the program.
struct KeywordCase {
  std::string name;
  std::vector<std::string_view> args;
  std::string keyword;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of KeywordCase. Without it a failing case would be printed as raw bytes instead of its name.
void PrintTo(const KeywordCase& c, std::ostream* os) { *os << c.name; }

// Serves each case struct that has a name member. GoogleTest accepts only letters, digits and
// underscores in such a name, and it must be unique within one instantiation; two instantiations
// may share one, as MissingValue does in Errors and ProxyAddresses.
template <class Case>
std::string CaseName(const testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

class CliKeywordTest : public testing::TestWithParam<KeywordCase> {};

// One blank is put between neighbouring words and nothing is trimmed: " a " and "b" give " a  b",
// with the word's own blank and the joining one, and two empty words give a single blank.
TEST_P(CliKeywordTest, JoinsKeywordWordsWithSingleBlanks) {
  EXPECT_EQ(Parse(GetParam().args).keyword_utf8, GetParam().keyword);
}

// The cases also fix what counts as a word. The value after --format is consumed and does not
// reach the keyword, everything after "--" is a word even if it looks like an option, and "-"
// alone is a word and not an option without a name.
INSTANTIATE_TEST_SUITE_P(
    Words, CliKeywordTest,
    testing::Values(KeywordCase{"ThreeWords", {"a", "b", "c"}, "a b c"},
                    // Words keep their own blanks; the run trims the whole.
                    KeywordCase{"WordsKeepTheirBlanks", {" a ", "b"}, " a  b"},
                    KeywordCase{"OptionsBetweenWords", {"a", "--format", "csv", "b"}, "a b"},
                    KeywordCase{"DoubleDashEndsOptions", {"--", "--format", "-x"}, "--format -x"},
                    KeywordCase{"LoneDashIsAWord", {"-"}, "-"},
                    KeywordCase{"EmptyWords", {"", ""}, " "},
                    KeywordCase{"ReservedBytes", {"100%", "(x)", "a+b"}, "100% (x) a+b"},
                    // A listing reads its words as the search that stored them did.
                    KeywordCase{
                        "ListingWordsAreOneKeyword", {"--list", "西昌", "华为"}, "西昌 华为"}),
    CaseName<KeywordCase>);

// Both spellings must fill the same fields. The engine address holds "=" signs of its own, so the
// joined form has to be split at the first "=" only; a split at the last one would cut the address
// apart.
TEST(CliOptionsTest, ReadsEveryOptionInBothForms) {
  CliOptions spaced = Parse({"--format", "json", "--encoding", "gbk", "--engine",
                             "http://127.0.0.1:8080/s?ie=gbk&wd=", "--timeout", "2.5",
                             "--save-page", "out.html", "kw"});
  CliOptions joined = Parse({"--format=json", "--encoding=gbk",
                             "--engine=http://127.0.0.1:8080/s?ie=gbk&wd=", "--timeout=2.5",
                             "--save-page=out.html", "kw"});
  // The same expectations run on both results. The timeout shows the change of unit: "2.5" seconds
  // become 2500 milliseconds.
  for (const CliOptions& options : {spaced, joined}) {
    EXPECT_EQ(options.format, OutputFormat::kJson);
    EXPECT_EQ(options.encoding, OutputEncoding::kGbk);
    EXPECT_EQ(options.engine_prefix, "http://127.0.0.1:8080/s?ie=gbk&wd=");
    EXPECT_EQ(options.timeout, milliseconds(2500));
    EXPECT_EQ(options.save_page_path, "out.html");
    EXPECT_EQ(options.keyword_utf8, "kw");
  }
}

// A short form takes its value as the long form does, as the next word or
// after "=".
TEST(CliOptionsTest, ShortFormsReadAsTheirLongForms) {
  // Each case gives the same request twice, once in the short form and once in the long one, so no
  // expected value has to be written out.
  const struct {
    const char* name;
    std::vector<std::string_view> short_args;
    std::vector<std::string_view> long_args;
  } cases[] = {
      {"Format", {"-f", "csv", "k"}, {"--format", "csv", "k"}},
      {"FormatJoined", {"-f=jsonl", "k"}, {"--format=jsonl", "k"}},
      {"Keywords", {"-k", "list.txt"}, {"--keywords", "list.txt"}},
      {"Output", {"-o", "rows.csv", "k"}, {"--output", "rows.csv", "k"}},
  };
  // All four fields are compared in each case, not just the one the option sets. A short form
  // wired to the wrong option would then show up in two places: the field it missed and the field
  // it filled.
  for (const auto& c : cases) {
    const CliOptions given = Parse(c.short_args);
    const CliOptions expected = Parse(c.long_args);
    EXPECT_EQ(given.format, expected.format) << c.name;
    EXPECT_EQ(given.keywords_path, expected.keywords_path) << c.name;
    EXPECT_EQ(given.keyword_utf8, expected.keyword_utf8) << c.name;
    EXPECT_EQ(given.output_path, expected.output_path) << c.name;
  }
}

// Covers the options for runs over many keywords and pages, first given, then left out. The first
// command line mixes the spaced and the joined form, which may be combined freely.
TEST(CliOptionsTest, ReadsTheOptionsOfManySearches) {
  // The "-" after --keywords is that option's value, not a KEYWORD, although a lone dash elsewhere
  // is a word. A keyword list stands in for the KEYWORD, so the keyword stays empty and the
  // command line is still complete.
  const CliOptions options =
      Parse({"--keywords", "-", "--pages=3", "--delay", "0.25", "--resolve", "--user-agent",
             "Mozilla/5.0 (X11; Linux x86_64)", "--cacert=ca.pem"});
  EXPECT_EQ(options.keywords_path, "-");
  EXPECT_EQ(options.keyword_utf8, "");
  EXPECT_EQ(options.pages, 3);
  EXPECT_EQ(options.delay, milliseconds(250));
  EXPECT_TRUE(options.resolve);
  EXPECT_EQ(options.user_agent, "Mozilla/5.0 (X11; Linux x86_64)");
  EXPECT_EQ(options.cacert_path, "ca.pem");

  // These options go together: --start-at and --keywords-encoding are refused without --keywords,
  // as the ManySearches cases show.
  const CliOptions resumed =
      Parse({"--keywords", "k.txt", "--keywords-encoding", "gbk", "--start-at", "西昌", "--failed",
             "failed.txt", "--max-time", "7.5"});
  EXPECT_EQ(resumed.keywords_encoding, KeywordFileEncoding::kGbk);
  EXPECT_EQ(resumed.start_at_utf8, "西昌");
  EXPECT_EQ(resumed.failed_path, "failed.txt");
  EXPECT_EQ(resumed.max_time, milliseconds(7500));

  // Without options the delay is 2 seconds and the bound on a whole request 120 seconds. Both are
  // concrete values, unlike --timeout, which stays unset; a change to either default must be made
  // here too.
  const CliOptions plain = Parse({"kw"});
  EXPECT_FALSE(plain.keywords_path);
  EXPECT_FALSE(plain.pages);
  EXPECT_EQ(plain.delay, milliseconds(2000));
  EXPECT_FALSE(plain.resolve);
  EXPECT_FALSE(plain.user_agent);
  EXPECT_FALSE(plain.cacert_path);
  EXPECT_EQ(plain.keywords_encoding, KeywordFileEncoding::kUtf8);
  EXPECT_FALSE(plain.start_at_utf8);
  EXPECT_FALSE(plain.failed_path);
  EXPECT_EQ(plain.max_time, milliseconds(120'000));
}

// Any one of --new, --list and --store makes UsesStore() true, and a plain search leaves it false.
// The store's path is a separate matter: it may be unset while the store is in use.
TEST(CliOptionsTest, ReadsTheOptionsOfTheStore) {
  const CliOptions watch = Parse({"--new", "--keywords", "brands.txt", "--feed", "new.atom"});
  EXPECT_TRUE(watch.only_new);
  EXPECT_EQ(watch.feed_path, "new.atom");
  EXPECT_FALSE(watch.store_path) << "the user's own store is used";
  EXPECT_TRUE(watch.UsesStore());

  // 2024 is a leap year, so its 29 February is a valid date. The counterparts are 2023-02-29 and
  // 1900-02-29 among the refused cases, the second because a century year not divisible by 400 has
  // no leap day.
  const CliOptions listing =
      Parse({"--list", "--store=s.sqlite", "--since", "2024-02-29", "-f", "csv", "霁川"});
  EXPECT_TRUE(listing.list);
  EXPECT_EQ(listing.store_path, "s.sqlite");
  EXPECT_EQ(listing.since, "2024-02-29");
  EXPECT_EQ(listing.keyword_utf8, "霁川");

  // A listing is the one case here that needs neither a KEYWORD, nor --keywords, nor --page; with
  // no words it covers all keywords. It may still be narrowed by a keyword file, and then the
  // file's encoding may be given as well.
  EXPECT_TRUE(Parse({"--list"}).UsesStore()) << "all keywords, no KEYWORD needed";
  EXPECT_TRUE(Parse({"--list", "--keywords", "k.txt", "--keywords-encoding", "gbk"}).list);
  EXPECT_TRUE(Parse({"--store", "s.sqlite", "kw"}).UsesStore());
  EXPECT_FALSE(Parse({"kw"}).UsesStore());
}

// Both ends of each range are inclusive: 1 and 50 pages, 0 and 3600 seconds. Their neighbours 0,
// 51, -1 and 3601 are refused in the ManySearches cases. A delay of zero is allowed, while a zero
// --timeout or --max-time is not.
TEST(CliOptionsTest, PagesAndDelayAtTheirEnds) {
  EXPECT_EQ(Parse({"--pages", "1", "k"}).pages, 1);
  EXPECT_EQ(Parse({"--pages", "50", "k"}).pages, 50);
  EXPECT_EQ(Parse({"--delay", "0", "k"}).delay, milliseconds(0));
  EXPECT_EQ(Parse({"--delay", "3600", "k"}).delay, milliseconds(3'600'000));
  // 0.0001 seconds are 0.1 milliseconds, which round up to 1. Rounding to the nearest would give 0
  // and silently drop the pause that was asked for.
  EXPECT_EQ(Parse({"--delay", "0.0001", "k"}).delay, milliseconds(1));
}

// Seconds are the nearest double to the text in fixed notation, then rounded
// up to whole milliseconds; a text a double cannot hold is refused, not read
// as zero or as the largest number.
TEST(CliOptionsTest, SecondsAreReadInFixedNotation) {
  // Long enough to leave the range of a double on either side: 1 followed by 400 zeros is far
  // above the largest, about 1.8e308, and 400 zeros after the point put a 1 below the smallest
  // subnormal, about 4.9e-324. With 320 zeros the value is 1e-321, still subnormal and not zero,
  // so it is accepted and rounds up to 1 millisecond.
  const std::string zeros(400, '0');
  const struct {
    // Owns its characters because one of the cases is put together at run time; a view would be
    // left pointing at a destroyed temporary.
    std::string text;
    milliseconds delay;
  } accepted[] = {
      {".5", milliseconds(500)},
      {"5.", milliseconds(5000)},
      {"-0", milliseconds(0)},
      {"0012.50", milliseconds(12'500)},
      // The nearest double to 2.007, times 1000, is just above 2007.
      {"2.007", milliseconds(2008)},
      {"0.0010000000000000000001", milliseconds(1)},
      {"0." + zeros.substr(0, 320) + "1", milliseconds(1)},  // below the least normal double
  };
  // Two cases pass by a narrow margin. "-0" is a negative zero, which compares equal to zero and
  // so is not below the range. "0.0010000000000000000001" has the same nearest double as 0.001, so
  // it gives exactly 1 millisecond and is not rounded up to 2.
  for (const auto& c : accepted) {
    EXPECT_EQ(Parse({"--delay", c.text, "k"}).delay, c.delay) << c.text;
  }
  // Several of these would be taken by strtod, which skips leading blanks and reads a plus sign,
  // hexadecimal digits and "inf". Replacing the number reader with it would therefore fail here.
  // The whole text must be a number too: "1 " and "1.2.3" begin with one and are still refused.
  const std::string refused[] = {
      "+1",
      " 1",
      "1 ",
      "0x10",
      "1.2.3",
      ".",
      "-",
      "--1",
      "inf",
      "-inf",
      "1,5",
      "1" + zeros,
      "0." + zeros + "1",  // read as zero
  };
  // The exception's type matters: EXPECT_THROW also fails if something else is thrown, such as the
  // std::out_of_range of a library conversion.
  for (const std::string& text : refused) {
    EXPECT_THROW(Parse({"--delay", text, "k"}), UsageFailure) << text;
  }
}

// With --page no KEYWORD is needed, and "-" is read as the option's value. The options that shape
// or place the rows, such as --format and --output, stay allowed, unlike those that need a search.
TEST(CliOptionsTest, PageTakesAFileOrStandardInput) {
  EXPECT_EQ(Parse({"--page", "saved.html"}).page_path, "saved.html");
  EXPECT_EQ(Parse({"--page", "-", "--format", "csv"}).page_path, "-");
  EXPECT_EQ(Parse({"--page", "-", "--output", "rows.tsv"}).output_path, "rows.tsv");
}

// Pairs a spelling with the format it names. It has to stay a plain aggregate of two members,
// since the loop below takes it apart with a structured binding.
struct ValueCase {
  std::string_view value;
  OutputFormat format;
};

TEST(CliOptionsTest, FormatsAndEncodings) {
  for (auto [value, format] :
       {ValueCase{"tsv", OutputFormat::kTsv}, ValueCase{"csv", OutputFormat::kCsv},
        ValueCase{"json", OutputFormat::kJson}, ValueCase{"jsonl", OutputFormat::kJsonLines}}) {
    EXPECT_EQ(Parse({"--format", value, "k"}).format, format) << value;
  }
  // UTF-8 has two accepted spellings that lead to the same value. GBK is given in lower case only;
  // how capitals fare is shown for --format, where "TSV" is refused.
  EXPECT_EQ(Parse({"--encoding", "utf-8", "k"}).encoding, OutputEncoding::kUtf8);
  EXPECT_EQ(Parse({"--encoding", "utf8", "k"}).encoding, OutputEncoding::kUtf8);
  EXPECT_EQ(Parse({"--encoding", "gbk", "k"}).encoding, OutputEncoding::kGbk);
}

// Guarded fields are the default, and raw ones have to be asked for. In the second line --csv-raw
// comes before "-f csv" and is accepted, so its need for the CSV format can be judged only once
// all the words are read.
TEST(CliOptionsTest, CsvFieldsAreGuardedUnlessRawIsAsked) {
  EXPECT_EQ(Parse({"-f", "csv", "k"}).csv_fields, CsvFields::kSpreadsheetSafe);
  EXPECT_EQ(Parse({"--csv-raw", "-f", "csv", "k"}).csv_fields, CsvFields::kRaw);
  EXPECT_EQ(Parse({"--page", "-", "--format=csv", "--csv-raw"}).csv_fields, CsvFields::kRaw);
}

// --clean and --no-ads are each their own choice, for searches and saved
// pages alike.
TEST(CliOptionsTest, CleanAndNoAdsChooseApart) {
  // The expected values of three fields for each combination. --clean sets two of them, the
  // cleaned texts and the headings left out, while --no-ads sets only the advertisements. The
  // flags stand before, after and around the other words, as their position must not matter.
  const struct {
    const char* name;
    std::vector<std::string_view> args;
    RowTexts texts;
    bool ads_left_out;
    bool headings_left_out;
  } cases[] = {
      {"Neither", {"k"}, RowTexts::kAsOnThePage, false, false},
      {"Clean", {"--clean", "k"}, RowTexts::kCleaned, false, true},
      {"NoAds", {"k", "--no-ads"}, RowTexts::kAsOnThePage, true, false},
      {"BothOnAPage", {"--no-ads", "--page", "-", "--clean"}, RowTexts::kCleaned, true, true},
  };
  for (const auto& c : cases) {
    const CliOptions options = Parse(c.args);
    EXPECT_EQ(options.row_texts, c.texts) << c.name;
    EXPECT_EQ(options.rows_left_out.advertisements, c.ads_left_out) << c.name;
    EXPECT_EQ(options.rows_left_out.script_string_headings, c.headings_left_out) << c.name;
  }
}

// The same rounding as for the delay, but here it also guards a rule: 0 is refused as a timeout,
// so a tiny positive one must not become 0 on its way to milliseconds. The upper end is one day,
// 86400 seconds, and 86401 is refused.
TEST(CliOptionsTest, TimeoutRoundsUpToWholeMilliseconds) {
  EXPECT_EQ(Parse({"--timeout", "30", "k"}).timeout, milliseconds(30'000));
  EXPECT_EQ(Parse({"--timeout", "0.0001", "k"}).timeout, milliseconds(1));
  EXPECT_EQ(Parse({"--timeout", "86400", "k"}).timeout, milliseconds(86'400'000));
}

// A request for help needs no KEYWORD, and in the last case the unknown --bogus after it raises no
// error. Someone who mistypes a command and adds --help should get the help, not a complaint.
TEST(CliOptionsTest, HelpWinsWhereverItStands) {
  EXPECT_TRUE(Parse({"--help"}).help);
  EXPECT_TRUE(Parse({"-h"}).help);
  EXPECT_TRUE(Parse({"kw", "--help", "--bogus"}).help);
}

// The list is kept by hand and not taken from the option table, so a new option has to be added
// here as well. It also holds the three proxy environment variables, which are no options and so
// do not appear in that table.
TEST(CliOptionsTest, HelpNamesEveryOption) {
  for (std::string_view option :
       {"--page",       "--format",   "--encoding", "--engine",    "--timeout",
        "--save-page",  "--keywords", "--pages",    "--delay",     "--resolve",
        "--user-agent", "--cacert",   "--help",     "--max-time",  "--keywords-encoding",
        "--start-at",   "--failed",   "--output",   "--csv-raw",   "--clean",
        "--no-ads",     "--proxy",    "http_proxy", "https_proxy", "no_proxy",
        "--store",      "--new",      "--feed",     "--list",      "--since"}) {
    EXPECT_NE(HelpText().find(option), std::string_view::npos) << option;
  }
}

// Each form names one option, and each option has an explanation and a reader.
TEST(CliOptionsTest, TableDeclaresEachFormOnce) {
  // Long and short forms go into one set, so a clash is found between any two options. insert()
  // reports false in its second member when the form is already there, and that fails the
  // expectation.
  std::set<std::string_view> forms;
  for (const CliOptionDeclaration& option : CliOptionTable()) {
    EXPECT_TRUE(option.name.starts_with("--")) << option.name;
    EXPECT_TRUE(forms.insert(option.name).second) << option.name;
    if (!option.short_name.empty()) {
      // A short form is a dash and one more character. This agrees with "-hx" being refused as an
      // unknown option instead of being read as -h with something attached.
      EXPECT_EQ(option.short_name.size(), 2u) << option.name;
      EXPECT_TRUE(option.short_name.starts_with("-")) << option.name;
      EXPECT_TRUE(forms.insert(option.short_name).second) << option.short_name;
    }
    EXPECT_FALSE(option.help.empty()) << option.name;
    EXPECT_NE(option.apply, nullptr) << option.name;
  }
}

// One refused command line. The last member is only a part of the message: some cases give nearly
// the whole wording, others just the piece that tells them apart, such as the value quoted back,
// so rewording a message may break a few cases and not others.
struct UsageCase {
  std::string name;
  std::vector<std::string_view> args;
  std::string message_part;
};

void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

class CliUsageTest : public testing::TestWithParam<UsageCase> {};

// Written with try and catch because EXPECT_THROW would not give access to the message.
// ADD_FAILURE is reached only when Parse returns, that is, when the arguments were wrongly
// accepted. An exception of another type is not caught here, and GoogleTest reports it as a
// failure of the case.
TEST_P(CliUsageTest, RefusesWithAMessageNamingTheProblem) {
  try {
    Parse(GetParam().args);
    ADD_FAILURE() << "accepted";
  } catch (const UsageFailure& failure) {
    EXPECT_NE(failure.Message().Bytes().find(GetParam().message_part), std::string::npos)
        << failure.Message().Bytes();
  }
}

// Messages name an option by its long form even when the short one was typed: "-f" without a value
// gives "--format needs a value". What counts against --page is that a word was given, not what it
// holds, so an empty KEYWORD is refused too. "1e3" is refused as a timeout because exponents are
// not fixed notation.
INSTANTIATE_TEST_SUITE_P(
    Errors, CliUsageTest,
    testing::Values(
        UsageCase{"Nothing", {}, "a KEYWORD, --keywords or --page is needed"},
        UsageCase{"OnlyOptions", {"--format", "csv"}, "a KEYWORD, --keywords or --page is needed"},
        UsageCase{"MisspeltOption", {"--frmat", "csv", "k"}, "unknown option --frmat"},
        UsageCase{"ShortOption", {"-x", "k"}, "unknown option -x"},
        UsageCase{"HelpWithValue", {"--help=yes"}, "unknown option --help"},
        UsageCase{"ShortHelpWithValue", {"-h=yes"}, "unknown option -h"},
        UsageCase{"ShortFormWithMore", {"-hx"}, "unknown option -hx"},
        UsageCase{"MissingValue", {"k", "--format"}, "--format needs a value"},
        UsageCase{"UnknownFormat",
                  {"k", "--format", "xml"},
                  "--format takes tsv, csv, json or jsonl, not \"xml\""},
        UsageCase{"FormatInCapitals", {"k", "--format", "TSV"}, "not \"TSV\""},
        UsageCase{
            "UnknownEncoding", {"k", "--encoding", "latin1"}, "--encoding takes utf-8 or gbk"},
        UsageCase{"ZeroTimeout", {"k", "--timeout", "0"}, "--timeout takes"},
        UsageCase{"NegativeTimeout", {"k", "--timeout", "-1"}, "--timeout takes"},
        UsageCase{"TimeoutWithUnit", {"k", "--timeout", "1s"}, "--timeout takes"},
        UsageCase{"EmptyTimeout", {"k", "--timeout", ""}, "--timeout takes"},
        UsageCase{"NanTimeout", {"k", "--timeout", "nan"}, "--timeout takes"},
        UsageCase{"ExponentTimeout", {"k", "--timeout", "1e3"}, "--timeout takes"},
        UsageCase{"TimeoutOverADay", {"k", "--timeout", "86401"}, "--timeout takes"},
        UsageCase{"EmptyEngine", {"k", "--engine="}, "--engine takes a non-empty value"},
        UsageCase{"EmptySavePage", {"k", "--save-page", ""}, "--save-page takes a non-empty value"},
        UsageCase{"EmptyPage", {"--page", ""}, "--page takes a non-empty value"},
        UsageCase{"EmptyOutput", {"k", "-o", ""}, "--output takes a non-empty value"},
        UsageCase{"CsvRawWithoutFormat", {"k", "--csv-raw"}, "--csv-raw needs --format csv"},
        UsageCase{"CsvRawWithJson",
                  {"--page", "p.html", "--csv-raw", "-f", "json"},
                  "--csv-raw needs --format csv"},
        UsageCase{
            "CsvRawWithValue", {"k", "-f", "csv", "--csv-raw=yes"}, "--csv-raw takes no value"},
        UsageCase{"CleanWithValue", {"k", "--clean=yes"}, "--clean takes no value"},
        UsageCase{
            "NoAdsGivenTwice", {"--page", "-", "--no-ads", "--no-ads"}, "--no-ads is given twice"},
        UsageCase{
            "RepeatedOption", {"k", "--format", "csv", "--format=json"}, "--format is given twice"},
        // The two forms name one option.
        UsageCase{
            "LongAndShortForm", {"k", "--format", "csv", "-f", "json"}, "--format is given twice"},
        UsageCase{"ShortFormWithoutValue", {"k", "-f"}, "--format needs a value"},
        UsageCase{"PageWithKeyword", {"--page", "p.html", "k"}, "--page takes no KEYWORD"},
        UsageCase{"PageWithEmptyKeyword", {"--page", "p.html", ""}, "--page takes no KEYWORD"},
        UsageCase{
            "PageWithEngine", {"--page", "p.html", "--engine", "http://h/s?wd="}, "need a search"},
        UsageCase{"PageWithTimeout", {"--page", "p.html", "--timeout", "3"}, "need a search"},
        UsageCase{
            "PageWithSavePage", {"--page", "p.html", "--save-page", "s.html"}, "need a search"}),
    CaseName<UsageCase>);

// Some of these are refused although the value itself is valid: "--delay 0" with --page, and
// "--keywords-encoding utf-8" without --keywords, which only repeats the default. The parser must
// therefore remember that an option was given, not just compare its value with the default. The
// line break in the user agent matters because it would end the header and begin another one in
// the request.
INSTANTIATE_TEST_SUITE_P(
    ManySearches, CliUsageTest,
    testing::Values(
        UsageCase{
            "KeywordsWithKeyword", {"--keywords", "k.txt", "k"}, "--keywords takes no KEYWORD"},
        UsageCase{"EmptyKeywordsPath", {"--keywords="}, "--keywords takes a non-empty value"},
        UsageCase{"ZeroPages", {"k", "--pages", "0"}, "--pages takes a whole number from 1 to 50"},
        UsageCase{"FiftyOnePages", {"k", "--pages", "51"}, "not \"51\""},
        UsageCase{"FractionalPages", {"k", "--pages", "2.5"}, "not \"2.5\""},
        UsageCase{"PagesWithSign", {"k", "--pages", "+2"}, "not \"+2\""},
        UsageCase{"NegativeDelay", {"k", "--delay", "-1"}, "--delay takes"},
        UsageCase{"DelayOverAnHour", {"k", "--delay", "3601"}, "--delay takes"},
        UsageCase{"NanDelay", {"k", "--delay", "nan"}, "--delay takes"},
        UsageCase{"ResolveWithValue", {"k", "--resolve=yes"}, "--resolve takes no value"},
        UsageCase{"ResolveTwice", {"k", "--resolve", "--resolve"}, "--resolve is given twice"},
        UsageCase{"UserAgentWithLineBreak",
                  {"k", "--user-agent", "a\r\nCookie: x"},
                  "--user-agent takes a non-empty text without control characters"},
        UsageCase{"EmptyUserAgent", {"k", "--user-agent="}, "--user-agent takes"},
        UsageCase{"SavePageWithKeywords",
                  {"--keywords", "k.txt", "--save-page", "s.html"},
                  "--save-page keeps one page"},
        UsageCase{"SavePageWithPages", {"k", "--pages", "2", "--save-page", "s.html"}, "one page"},
        UsageCase{"PageWithKeywords", {"--page", "p.html", "--keywords", "k.txt"}, "need a search"},
        UsageCase{"PageWithResolve", {"--page", "p.html", "--resolve"}, "need a search"},
        UsageCase{"PageWithDelay", {"--page", "p.html", "--delay", "0"}, "need a search"},
        UsageCase{"StartAtWithoutKeywords",
                  {"k", "--start-at", "k"},
                  "--start-at and --keywords-encoding need --keywords"},
        UsageCase{"KeywordsEncodingWithoutKeywords",
                  {"k", "--keywords-encoding", "utf-8"},
                  "--start-at and --keywords-encoding need --keywords"},
        UsageCase{"UnknownKeywordsEncoding",
                  {"--keywords", "k.txt", "--keywords-encoding", "utf-16"},
                  "--keywords-encoding takes utf-8 or gbk, not \"utf-16\""},
        UsageCase{"EmptyStartAt", {"--keywords", "k.txt", "--start-at="}, "--start-at takes"},
        UsageCase{"ZeroMaxTime", {"k", "--max-time", "0"}, "--max-time takes"},
        UsageCase{"PageWithFailed", {"--page", "p.html", "--failed", "f.txt"}, "need a search"}),
    CaseName<UsageCase>);

// A listing reads the store and asks nothing of the engine: the options of a
// search are refused with it, and a date must be one of the calendar.
INSTANTIATE_TEST_SUITE_P(
    Store, CliUsageTest,
    testing::Values(
        UsageCase{"SinceWithoutList", {"k", "--since", "2026-01-01"}, "--since needs --list"},
        UsageCase{
            "SinceWithPage", {"--page", "p.html", "--since", "2026-01-01"}, "--since needs --list"},
        UsageCase{"ListWithPage", {"--list", "--page", "p.html"}, "--list reads the store"},
        UsageCase{
            "ListWithPages", {"--list", "--pages", "2"}, "--pages needs a search, not --list"},
        UsageCase{"ListWithResolve", {"--list", "--resolve"}, "--resolve needs a search"},
        UsageCase{"ListWithNew", {"--list", "--new"}, "--new needs a search, not --list"},
        UsageCase{"ListWithFeed", {"--list", "--feed", "f.atom"}, "--feed needs a search"},
        UsageCase{"ListWithEngine", {"--list", "--engine", "http://h/s?wd="}, "--engine needs"},
        UsageCase{"ListWithStartAt",
                  {"--list", "--keywords", "k.txt", "--start-at", "k"},
                  "--start-at needs a search"},
        UsageCase{"ListWithKeywordAndKeywords",
                  {"--list", "--keywords", "k.txt", "k"},
                  "--keywords takes no KEYWORD"},
        UsageCase{"ListWithKeywordsEncodingAlone",
                  {"--list", "--keywords-encoding", "gbk"},
                  "--keywords-encoding needs --keywords"},
        UsageCase{"PageWithStore", {"--page", "p.html", "--store", "s.sqlite"}, "need a search"},
        UsageCase{"PageWithNew", {"--page", "p.html", "--new"}, "need a search"},
        UsageCase{"EmptyStore", {"k", "--store="}, "--store takes a non-empty value"},
        UsageCase{"NewWithValue", {"k", "--new=yes"}, "--new takes no value"},
        UsageCase{"NoSuchMonth",
                  {"--list", "--since", "2026-13-01"},
                  "--since takes a date written YYYY-MM-DD, not \"2026-13-01\""},
        UsageCase{"MonthZero", {"--list", "--since", "2026-00-10"}, "not \"2026-00-10\""},
        UsageCase{"DayPastTheMonth", {"--list", "--since", "2026-04-31"}, "not \"2026-04-31\""},
        UsageCase{"LeapDayOfACommonYear", {"--list", "--since", "2023-02-29"}, "not"},
        UsageCase{"LeapDayOfACentury", {"--list", "--since", "1900-02-29"}, "not"},
        UsageCase{"OneDigitMonth", {"--list", "--since", "2026-1-01"}, "not \"2026-1-01\""},
        UsageCase{"SlashesForDashes", {"--list", "--since", "2026/01/01"}, "not"},
        UsageCase{"WithATime", {"--list", "--since", "2026-01-01T00:00"}, "not"},
        UsageCase{"SignedYear", {"--list", "--since", "+026-01-01"}, "not"},
        UsageCase{"EmptyDate", {"--list", "--since="}, "not \"\""}),
    CaseName<UsageCase>);

// The fetch refuses a port that is not 1 to 65535 in plain digits: so does the
// option, before any request.
INSTANTIATE_TEST_SUITE_P(
    EnginePorts, CliUsageTest,
    testing::Values(
        UsageCase{"PortZero",
                  {"k", "--engine", "http://127.0.0.1:0/s?wd="},
                  "--engine \"http://127.0.0.1:0/s?wd=\": the port must be a number from 1 to "
                  "65535, not \"0\""},
        UsageCase{"PortAboveRange", {"k", "--engine=http://h:65536/s?wd="}, "not \"65536\""},
        UsageCase{"PortFarAboveRange",
                  {"k", "--engine=http://h:99999999999999999999/s"},
                  "not \"99999999999999999999\""},
        UsageCase{"PortWithLetter", {"k", "--engine", "http://h:8o8o/s?wd="}, "not \"8o8o\""},
        UsageCase{"EmptyPort", {"k", "--engine", "http://h:/s?wd="}, "not \"\""},
        UsageCase{"PortWithSign", {"k", "--engine", "http://h:+80/s?wd="}, "not \"+80\""},
        UsageCase{"NegativePort", {"k", "--engine", "http://h:-1/s?wd="}, "not \"-1\""},
        UsageCase{"PortWithBlank", {"k", "--engine", "http://h: 80/s?wd="}, "not \" 80\""},
        UsageCase{"TwoColons", {"k", "--engine", "http://h:80:81/s?wd="}, "not \"80:81\""},
        // A backslash ends the host part as a slash does.
        UsageCase{"PortBeforeBackslash", {"k", "--engine", "http://h:0\\s?wd="}, "not \"0\""},
        UsageCase{"PortWithoutScheme", {"k", "--engine", "h:x/s?wd="}, "not \"x\""},
        UsageCase{
            "PortWithTrailingLetter", {"k", "--engine", "http://h:8080x/s?wd="}, "not \"8080x\""},
        UsageCase{"PortAfterUserInfo", {"k", "--engine", "http://u:p@h:+8080/"}, "not \"+8080\""},
        // The fetch turns backslashes first, so ":/\\" is a "://" too.
        UsageCase{
            "BackslashMakesTheSchemeBeforeAPort", {"k", "--engine", "x:/\\h:0/s"}, "not \"0\""},
        UsageCase{"PortEndsThePrefix",
                  {"k", "--engine", "http://127.0.0.1:8080"},
                  "a \"/\" must follow the port, or the KEYWORD joins it"}),
    CaseName<UsageCase>);

// A proxy the fetch could not use is refused before any request, named with
// its credentials hidden.
INSTANTIATE_TEST_SUITE_P(
    ProxyAddresses, CliUsageTest,
    testing::Values(
        UsageCase{"SocksProxy",
                  {"k", "--proxy", "socks5://127.0.0.1:1080"},
                  "--proxy \"socks5://127.0.0.1:1080\": the proxy must be an http:// one, not "
                  "\"socks5\""},
        UsageCase{"PortOutOfRange",
                  {"k", "--proxy=http://user:secret@h:65536"},
                  "--proxy \"http://***@h:65536\": the port must be a number from 1 to 65535, "
                  "not \"65536\""},
        UsageCase{"NoHost", {"k", "--proxy", "http://:3128"}, "a proxy address names a host"},
        UsageCase{"MissingValue", {"k", "--proxy"}, "--proxy needs a value"},
        UsageCase{"WithPage", {"--page", "p.html", "--proxy", ""}, "need a search"}),
    CaseName<UsageCase>);

// Three states must stay distinct: an address, an empty text and no option at all. Turning an
// empty value into an unset one would lose the way to switch the proxy variables off. That is why
// --proxy accepts an empty value while --engine, --store and others refuse it.
TEST(CliOptionsTest, ProxyIsKeptAsGivenAndEmptyTurnsTheVariablesOff) {
  // The user and password are kept in the parsed value, where they are needed; they are replaced
  // by "***" only in the message of a refusal, as the PortOutOfRange case shows.
  EXPECT_EQ(Parse({"k", "--proxy", "http://u:p@127.0.0.1:3128/"}).proxy,
            "http://u:p@127.0.0.1:3128/");
  EXPECT_EQ(Parse({"k", "--proxy="}).proxy, "");
  EXPECT_EQ(Parse({"k", "--proxy", ""}).proxy, "");
  EXPECT_FALSE(Parse({"k"}).proxy);
}

// An engine address that must be accepted. It forms the counterpart to the EnginePorts cases,
// which list the addresses refused for their port.
struct EngineCase {
  std::string name;
  std::string_view prefix;
};

void PrintTo(const EngineCase& c, std::ostream* os) { *os << c.name; }

class CliEngineTest : public testing::TestWithParam<EngineCase> {};

// Checking the port must not alter the address. Leading zeros, backslashes and user information
// come out exactly as they went in, since the expected value is the input itself.
TEST_P(CliEngineTest, KeepsTheAddressAsGiven) {
  EXPECT_EQ(Parse({"--engine", GetParam().prefix, "k"}).engine_prefix, GetParam().prefix);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, CliEngineTest,
    testing::Values(EngineCase{"NoPort", "http://www.baidu.com/s?ie=gbk&wd="},
                    EngineCase{"LowestPort", "http://127.0.0.1:1/s?wd="},
                    EngineCase{"HighestPort", "http://127.0.0.1:65535/s?wd="},
                    EngineCase{"LeadingZeros", "http://127.0.0.1:08080/s?wd="},
                    // Only the host part counts: a ":" in the query is no port.
                    EngineCase{"ColonInQuery", "http://h/s?t=1:2&wd="},
                    EngineCase{"PortBeforeBackslash", "http://h:8080\\s?wd="},
                    EngineCase{"HostOnly", "http://h"},
                    // A query ends the host part as a path does.
                    EngineCase{"PortBeforeQuery", "http://h:8080?wd="},
                    EngineCase{"ColonInQueryWithoutPath", "http://h?x:abc/"},
                    EngineCase{"UserInfoBeforePort", "http://u:p@h:8080/s?wd="},
                    EngineCase{"Ipv6LiteralWithPort", "http://[::1]:8080/s?wd="},
                    // "htp/ht" cannot be a scheme: the host is "htp", the rest a path.
                    EngineCase{"SchemeMarkInsidePath", "htp/ht:/\\7:"}),
    CaseName<EngineCase>);

}  // namespace
}  // namespace jichuan
