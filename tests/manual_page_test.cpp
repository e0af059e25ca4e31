/*
 * Checks the roff text ManualPage makes from a CliReference and a version by searching it for
 * whole pieces. Reference() is the shared input and has no notes. One test looks for its title,
 * sections and entries, and the parameterized one adds a single note and checks how it is escaped.
 */
#include "packaging/manual/manual_page.h"

#include <gtest/gtest.h>

#include <string>

namespace jichuan {
namespace {

CliReference Reference() {
  CliReference reference;
  reference.synopses = {"jichuan-search [options] KEYWORD..."};
  reference.description = "Searches.";
  // One option has a value and no short name, the other a short name and no value, so both shapes
  // of an entry are covered.
  reference.options = {{"--format", "", "FORMAT", {}, "tsv or csv"},
                       {"--version", "-V", "", {}, "show the version"}};
  reference.exit_statuses = {{0, "done"}, {2, "wrong usage"}};
  return reference;
}

TEST(ManualPageTest, ListsEveryOptionAndExitStatus) {
  const std::string page = ManualPage(Reference(), "1.2.3");
  EXPECT_TRUE(page.starts_with(".TH JICHUAN\\-SEARCH 1 \"\" \"jichuan 1.2.3\""));
  EXPECT_NE(page.find("\n.SH SYNOPSIS\njichuan\\-search [options] KEYWORD...\n"),
            std::string::npos);
  EXPECT_NE(page.find("\n.TP\n\\fB\\-\\-format\\fR \\fIFORMAT\\fR\ntsv or csv\n"),
            std::string::npos);
  EXPECT_NE(page.find("\n.TP\n\\fB\\-V\\fR, \\fB\\-\\-version\\fR\nshow the version\n"),
            std::string::npos);
  EXPECT_NE(page.find("\n.SH EXIT STATUS\n.TP\n.B 0\ndone\n.TP\n.B 2\nwrong usage\n"),
            std::string::npos);
  EXPECT_EQ(page.find(".SH OUTPUT"), std::string::npos) << "no notes, no section";
}

struct EscapeCase {
  std::string name;
  std::string note;
  std::string line;
};

void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.name; }

class ManualPageEscapeTest : public testing::TestWithParam<EscapeCase> {};

TEST_P(ManualPageEscapeTest, NoteIsNeverReadAsRoff) {
  CliReference reference = Reference();
  reference.notes = {GetParam().note};
  const std::string page = ManualPage(reference, "1");
  // The search takes in the heading before the line and the newline after it, so a stray character
  // at either end fails.
  EXPECT_NE(page.find("\n.SH OUTPUT\n" + GetParam().line + "\n"), std::string::npos) << page;
}

// In roff a "." or "'" at the start of a line begins a request. The zero-width "\&" before it
// prevents that, and "\e" prints a backslash. A dot inside a line needs nothing.
INSTANTIATE_TEST_SUITE_P(Cases, ManualPageEscapeTest,
                         testing::Values(EscapeCase{"Backslash", "tab as \\t", "tab as \\et"},
                                         EscapeCase{"LeadingDot", ".csv files", "\\&.csv files"},
                                         EscapeCase{"LeadingQuote", "'quoted'", "\\&'quoted'"},
                                         EscapeCase{"InnerDot", "ends here.", "ends here."}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace jichuan
