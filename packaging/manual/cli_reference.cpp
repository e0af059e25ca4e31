#include "packaging/manual/cli_reference.h"

#include <charconv>
#include <stdexcept>

#include "cli/cli_options.h"

namespace jichuan {

namespace {

constexpr std::string_view kUsagePrefix = "usage: ";
constexpr std::string_view kExitPrefix = "Exit status: ";

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return lines;
}

std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

void AppendWords(std::string& text, std::string_view more) {
  if (!text.empty()) text += ' ';
  text += Trimmed(more);
}

// An option's help with its lines joined: "a\nb" -> "a b".
std::string JoinedLines(std::string_view help) {
  std::string joined;
  for (std::string_view line : Lines(help)) AppendWords(joined, line);
  return joined;
}

ReferenceOption FromDeclaration(const CliOptionDeclaration& declaration) {
  ReferenceOption option;
  option.long_name = declaration.name;
  option.short_name = declaration.short_name;
  option.value_name = declaration.value_name;
  option.choices.assign(declaration.choices.begin(), declaration.choices.end());
  option.help = JoinedLines(declaration.help);
  return option;
}

// "0 done, 1 a search failed, 2 wrong usage."
std::vector<ExitStatus> ReadExitStatuses(std::string_view text) {
  if (text.ends_with('.')) text.remove_suffix(1);
  std::vector<ExitStatus> statuses;
  while (!text.empty()) {
    const size_t comma = text.find(", ");
    const std::string_view item = text.substr(0, comma);
    ExitStatus status;
    auto [stop, error] = std::from_chars(item.data(), item.data() + item.size(), status.code);
    if (error != std::errc() || stop == item.data() + item.size() || *stop != ' ') {
      throw std::runtime_error("cannot read the exit status \"" + std::string(item) + "\"");
    }
    status.meaning = Trimmed(item.substr(stop - item.data()));
    statuses.push_back(std::move(status));
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 2);
  }
  return statuses;
}

}  // namespace

CliReference JichuanSearchReference() {
  CliReference reference = ReadHelpText(HelpText());
  for (const CliOptionDeclaration& declaration : CliOptionTable()) {
    reference.options.push_back(FromDeclaration(declaration));
  }
  return reference;
}

CliReference ReadHelpText(std::string_view help) {
  CliReference reference;
  bool in_options = false;
  for (std::string_view line : Lines(help)) {
    if (line.starts_with(kUsagePrefix)) {
      reference.synopses.emplace_back(Trimmed(line.substr(kUsagePrefix.size())));
    } else if (line.starts_with("  -")) {
      in_options = true;
    } else if (line.starts_with(" ") && in_options) {
      continue;
    } else if (line.starts_with(" ")) {
      reference.synopses.emplace_back(Trimmed(line));
    } else if (line.starts_with(kExitPrefix)) {
      reference.exit_statuses = ReadExitStatuses(line.substr(kExitPrefix.size()));
    } else if (!in_options) {
      AppendWords(reference.description, line);
    } else {
      reference.notes.emplace_back(line);
    }
  }
  if (reference.exit_statuses.empty()) {
    throw std::runtime_error("the help text tells no exit status");
  }
  return reference;
}

}  // namespace jichuan
