/*
 * Runs the generated completion script in a real bash and compares what it offers. Complete writes
 * the script for the options of Reference, plus a small driver that sets the variables bash would
 * set, calls the completion function and prints COMPREPLY. Each case works in a folder of its own,
 * which holds one page file to be offered.
 */
#include "packaging/manual/bash_completion.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace jichuan {
namespace {

// One option for each kind of value: a file, fixed choices, free text and none. Replies are
// compared as one text, so the order here is the order expected there.
CliReference Reference() {
  CliReference reference;
  reference.options = {{"--page", "", "FILE|-", {}, "scan a page"},
                       {"--format", "", "FORMAT", {"tsv", "csv", "json"}, "the form"},
                       {"--pages", "", "N", {}, "result pages"},
                       {"--version", "-V", "", {}, "show the version"}};
  return reference;
}

// What bash's completion offers for `words`, the last being completed, run in
// `folder`: the replies, one a line. compopt works only inside a completion
// that bash itself started, so it is a no-op here.
std::string Complete(const std::vector<std::string>& words, const std::filesystem::path& folder) {
  std::ofstream(folder / "completion.bash") << BashCompletion(Reference());
  std::ofstream run(folder / "run.bash");
  run << "compopt() { :; }\n. ./completion.bash\nCOMP_WORDS=(";
  for (const std::string& word : words) run << " '" << word << "'";
  // The index counts from 0, so {"jichuan-search", "-"} gives COMP_CWORD=1. The count is tested
  // first because printf with no arguments would still print an empty line.
  run << ")\nCOMP_CWORD=" << words.size() - 1
      << "\n_jichuan_search\n((${#COMPREPLY[@]} == 0)) || printf '%s\\n' \"${COMPREPLY[@]}\"\n";
  // Bash reads this file next, so what is still buffered must reach the disk first.
  run.close();
  // Errors of bash join the output, so a broken script fails the comparison.
  const std::string command = "cd '" + folder.string() + "' && bash run.bash 2>&1";
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
  pclose(pipe);
  return out;
}

struct CompletionCase {
  std::string name;
  std::vector<std::string> words;
  std::string replies;
};

void PrintTo(const CompletionCase& c, std::ostream* os) { *os << c.name; }

class BashCompletionTest : public testing::TestWithParam<CompletionCase> {};

TEST_P(BashCompletionTest, Offers) {
  // The case name keeps cases that run at the same time out of each other's folder.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("bash_completion_test_" + GetParam().name);
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  // Also matches the "Keyword" case's "sa", which must still offer nothing.
  std::ofstream(folder / "saved.html") << "";
  EXPECT_EQ(Complete(GetParam().words, folder), GetParam().replies);
  std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BashCompletionTest,
    testing::Values(
        CompletionCase{
            "EveryForm", {"jichuan-search", "-"}, "--page\n--format\n--pages\n--version\n-V\n"},
        CompletionCase{"LongPrefix", {"jichuan-search", "--pa"}, "--page\n--pages\n"},
        CompletionCase{"FileValue", {"jichuan-search", "--page", "sa"}, "saved.html\n"},
        CompletionCase{"Choices", {"jichuan-search", "--format", ""}, "tsv\ncsv\njson\n"},
        CompletionCase{"ChoicePrefix", {"jichuan-search", "--format", "j"}, "json\n"},
        CompletionCase{"OtherValue", {"jichuan-search", "--pages", ""}, ""},
        CompletionCase{"Keyword", {"jichuan-search", "sa"}, ""}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace jichuan
