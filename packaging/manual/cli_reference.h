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

// jichuan-search's reference: the options from its table of them
// (CliOptionTable), the rest from its --help text.
CliReference JichuanSearchReference();

// Reads the prose of a help text laid out as jichuan-search's: "usage: " and
// the further forms indented under it, the description, the option entries
// (a line starting "  -" and the lines indented under it, skipped here: the
// options come from their declarations), then notes, the last
// "Exit status: 0 done, 1 a search failed." Throws std::runtime_error when
// the exit status line is missing or cannot be read.
//   "Exit status: 0 done, 2 wrong usage.\n" -> {{0, "done"}, {2, "wrong usage"}}
CliReference ReadHelpText(std::string_view help);

}  // namespace jichuan
