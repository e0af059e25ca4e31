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
    "  --page FILE       scan a saved page\n"
    "                    instead of searching\n"
    "  -h, --help        show this text\n"
    "TSV writes \\\\ as \\\\\\\\.\n"
    "Exit status: 0 done, 2 wrong usage, 3 the engine asked for verification.\n";

TEST(CliReferenceTest, ReadsTheProseOfAHelpText) {
  const CliReference reference = ReadHelpText(kHelp);
  EXPECT_EQ(reference.synopses, (std::vector<std::string>{"tool [options] KEYWORD...",
                                                          "tool [options] --page FILE|-"}));
  EXPECT_EQ(reference.description, "Searches for KEYWORD.");
  EXPECT_TRUE(reference.options.empty()) << "options come from their declarations";
  EXPECT_EQ(reference.notes, std::vector<std::string>{"TSV writes \\\\ as \\\\\\\\."});
  ASSERT_EQ(reference.exit_statuses.size(), 3u);
  EXPECT_EQ(reference.exit_statuses[1].code, 2);
  EXPECT_EQ(reference.exit_statuses[2].meaning, "the engine asked for verification");
}

TEST(CliReferenceTest, RefusesAHelpTextItCannotRead) {
  const std::vector<std::string_view> unreadable = {
      "usage: tool\n  --page FILE  scan\n",            // no exit status
      "usage: tool\nExit status: done.\n",             // a status without a code
      "usage: tool\nExit status: 0done, 1 failed.\n",  // a code run into its meaning
  };
  for (std::string_view help : unreadable) {
    EXPECT_THROW(ReadHelpText(help), std::runtime_error) << help;
  }
}

// The documents list what the program reads: every option named is one the
// parser knows, by both its forms, and each declared choice is listed.
TEST(CliReferenceTest, JichuanSearchsOptionsAreAllKnownToItsParser) {
  const CliReference reference = JichuanSearchReference();
  ASSERT_EQ(reference.options.size(), CliOptionTable().size());
  ASSERT_EQ(reference.exit_statuses.size(), 6u);
  EXPECT_FALSE(reference.synopses.empty());
  EXPECT_FALSE(reference.description.empty());
  for (const ReferenceOption& option : reference.options) {
    for (const std::string& form : {option.long_name, option.short_name}) {
      if (form.empty()) continue;
      std::vector<std::string_view> args = {form};
      if (!option.value_name.empty()) {
        args.push_back(option.choices.empty() ? "1" : std::string_view(option.choices.front()));
      }
      args.push_back("keyword");
      try {
        ParseCliOptions(args);
      } catch (const UsageFailure& failure) {
        EXPECT_EQ(std::string(failure.what()).find("unknown option"), std::string::npos)
            << form << ": " << failure.what();
      }
    }
  }
}

}  // namespace
}  // namespace jichuan
