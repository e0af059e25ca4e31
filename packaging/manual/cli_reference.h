// What jichuan-search's manual page and bash completion are made of: its
// synopsis, options and exit statuses, read from the program's own
// declaration of them so that the documents cannot tell another story.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace jichuan {

struct ReferenceOption {
  // "--format".
  std::string long_name;
  // "-V"; empty when there is none.
  std::string short_name;
  // "FORMAT", "FILE|-"; empty when the option takes no value.
  std::string value_name;
  // The words the value may be ("tsv", "csv", "json"); empty for any value.
  std::vector<std::string> choices;
  // The explanation, its lines joined into one text.
  std::string help;

  // A value naming a file: completed with the names of files.
  bool TakesFile() const { return value_name.starts_with("FILE"); }
};

struct ExitStatus {
  int code = 0;
  // "wrong usage".
  std::string meaning;
};

struct CliReference {
  // One form of the command a line, "jichuan-search [options] KEYWORD...".
  std::vector<std::string> synopses;
  // What the program does, before the options.
  std::string description;
  std::vector<ReferenceOption> options;
  // The paragraphs after the options (the output's form), one a line.
  std::vector<std::string> notes;
  std::vector<ExitStatus> exit_statuses;
};

// jichuan-search's reference, taken from its --help text.
CliReference JichuanSearchReference();

// Reads a help text laid out as jichuan-search's: "usage: " and the further
// forms indented under it, the description, one "  --name VALUE  help" line
// per option with its further lines indented deeper, then notes, the last
// "Exit status: 0 done, 1 a search failed." Throws std::runtime_error when
// an option line or the exit status line cannot be read, or none is there.
//   "  --pages N         result pages\n                    1 to N\n"
//     -> {long_name "--pages", value_name "N", help "result pages 1 to N"}
CliReference ReadHelpText(std::string_view help);

}  // namespace jichuan
