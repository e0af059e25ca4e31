#include "packaging/manual/cli_reference.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "cli/cli_options.h"

namespace jichuan {
namespace {

constexpr std::string_view kHelp =
    "usage: tool [options] KEYWORD...\n"
    "       tool [options] --page FILE|-\n"
    "Searches for KEYWORD.\n"
    "  --page FILE|-     scan a saved page\n"
    "                    instead of searching\n"
    "  --resolve         look up links\n"
    "  --timeout SECONDS bound on a read\n"
    "TSV writes \\\\ as \\\\\\\\.\n"
    "Exit status: 0 done, 2 wrong usage, 3 the engine asked for verification.\n";

TEST(CliReferenceTest, ReadsEachPartOfAHelpText) {
  const CliReference reference = ReadHelpText(kHelp);
  EXPECT_EQ(reference.synopses, (std::vector<std::string>{"tool [options] KEYWORD...",
                                                          "tool [options] --page FILE|-"}));
  EXPECT_EQ(reference.description, "Searches for KEYWORD.");
  ASSERT_EQ(reference.options.size(), 3u);
  EXPECT_EQ(reference.options[0].long_name, "--page");
  EXPECT_EQ(reference.options[0].value_name, "FILE|-");
  EXPECT_EQ(reference.options[0].help, "scan a saved page instead of searching");
  EXPECT_TRUE(reference.options[0].TakesFile());
  EXPECT_EQ(reference.options[1].long_name, "--resolve");
  EXPECT_EQ(reference.options[1].value_name, "");
  EXPECT_EQ(reference.options[2].value_name, "SECONDS");
  EXPECT_EQ(reference.options[2].help, "bound on a read");
  EXPECT_EQ(reference.notes, std::vector<std::string>{"TSV writes \\\\ as \\\\\\\\."});
  ASSERT_EQ(reference.exit_statuses.size(), 3u);
  EXPECT_EQ(reference.exit_statuses[1].code, 2);
  EXPECT_EQ(reference.exit_statuses[2].meaning, "the engine asked for verification");
}

TEST(CliReferenceTest, RefusesAHelpTextItCannotRead) {
  const std::vector<std::string_view> unreadable = {
      "usage: tool\n  --page FILE\n",                        // no exit status
      "usage: tool\nExit status: 0 done.\n",                 // no option
      "usage: tool\n  --page FILE x\nExit status: done.\n",  // status without a code
      "usage: tool\n  --page\nExit status: 0 done.\n",       // option without help
  };
  for (std::string_view help : unreadable) {
    EXPECT_THROW(ReadHelpText(help), std::runtime_error) << help;
  }
}

// The documents list exactly what the program reads: every option named is
// one the parser knows.
TEST(CliReferenceTest, JichuanSearchsOptionsAreAllKnownToItsParser) {
  const CliReference reference = JichuanSearchReference();
  ASSERT_GE(reference.options.size(), 10u);
  ASSERT_EQ(reference.exit_statuses.size(), 4u);
  for (const ReferenceOption& option : reference.options) {
    std::vector<std::string_view> args = {option.long_name};
    if (!option.value_name.empty()) args.push_back("1");
    args.push_back("keyword");
    try {
      ParseCliOptions(args);
    } catch (const UsageFailure& failure) {
      EXPECT_EQ(std::string(failure.what()).find("unknown option"), std::string::npos)
          << option.long_name << ": " << failure.what();
    }
  }
}

}  // namespace
}  // namespace jichuan
