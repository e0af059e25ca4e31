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

bool IsValueName(std::string_view word) {
  return !word.empty() && word.front() >= 'A' && word.front() <= 'Z' &&
         word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ|-") == std::string_view::npos;
}

// "  --timeout SECONDS bound on connecting" or "  --resolve         look up".
ReferenceOption ReadOptionLine(std::string_view line) {
  std::string_view rest = Trimmed(line);
  ReferenceOption option;
  size_t blank = rest.find(' ');
  option.long_name = rest.substr(0, blank);
  rest = blank == std::string_view::npos ? std::string_view() : Trimmed(rest.substr(blank));
  blank = rest.find(' ');
  if (IsValueName(rest.substr(0, blank))) {
    option.value_name = rest.substr(0, blank);
    rest = blank == std::string_view::npos ? std::string_view() : Trimmed(rest.substr(blank));
  }
  if (option.long_name.size() < 3 || rest.empty()) {
    throw std::runtime_error("cannot read the option line \"" + std::string(line) + "\"");
  }
  option.help = rest;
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

CliReference JichuanSearchReference() { return ReadHelpText(HelpText()); }

CliReference ReadHelpText(std::string_view help) {
  CliReference reference;
  bool in_options = false;
  for (std::string_view line : Lines(help)) {
    if (line.starts_with(kUsagePrefix)) {
      reference.synopses.emplace_back(Trimmed(line.substr(kUsagePrefix.size())));
    } else if (line.starts_with("  --")) {
      in_options = true;
      reference.options.push_back(ReadOptionLine(line));
    } else if (line.starts_with(" ") && in_options) {
      AppendWords(reference.options.back().help, line);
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
  if (reference.options.empty() || reference.exit_statuses.empty()) {
    throw std::runtime_error("the help text lists no options or no exit status");
  }
  return reference;
}

}  // namespace jichuan
