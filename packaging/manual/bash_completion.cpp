/*
 * Builds the completion script in one pass over the options, gathering their forms for the word
 * list and a case branch for those that take a value. The script matches the branches against the
 * previous word, and each branch returns, so option names are offered only when no value is
 * awaited. Names and choices go in as they stand, joined by spaces, so one that held a space would
 * be offered as two words.
 */
#include "packaging/manual/bash_completion.h"

namespace jichuan {

namespace {

// "--page|-p": a case pattern matching both forms of an option.
std::string Forms(const ReferenceOption& option) {
  std::string forms = option.long_name;
  if (!option.short_name.empty()) forms += "|" + option.short_name;
  return forms;
}

std::string Words(const std::vector<std::string>& words) {
  std::string joined;
  for (const std::string& word : words) joined += (joined.empty() ? "" : " ") + word;
  return joined;
}

}  // namespace

std::string BashCompletion(const CliReference& reference) {
  std::vector<std::string> all_forms;
  std::string cases;
  for (const ReferenceOption& option : reference.options) {
    all_forms.push_back(option.long_name);
    if (!option.short_name.empty()) all_forms.push_back(option.short_name);
    // The order decides: an option that takes a file completes to file names even if it has
    // choices. One that fits none of the three tests gets no branch.
    if (option.TakesFile()) {
      cases += "    " + Forms(option) +
               ")\n      compopt -o filenames\n"
               "      mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n      return ;;\n";
    } else if (!option.choices.empty()) {
      cases += "    " + Forms(option) + ")\n      mapfile -t COMPREPLY < <(compgen -W \"" +
               Words(option.choices) + "\" -- \"$cur\")\n      return ;;\n";
    } else if (!option.value_name.empty()) {
      // Returns with COMPREPLY still empty, so that even a value starting with "-" is not
      // completed to option names.
      cases += "    " + Forms(option) + ")\n      return ;;\n";
    }
  }
  return "# bash completion for jichuan-search -*- shell-script -*-\n"
         "_jichuan_search() {\n"
         "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
         "  COMPREPLY=()\n"
         "  case $prev in\n" +
         cases +
         "  esac\n"
         "  if [[ $cur == -* ]]; then\n"
         "    mapfile -t COMPREPLY < <(compgen -W \"" +
         Words(all_forms) +
         "\" -- \"$cur\")\n"
         "  fi\n"
         "}\n"
         "complete -F _jichuan_search jichuan-search\n";
}

}  // namespace jichuan
