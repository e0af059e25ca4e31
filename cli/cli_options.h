// The command line of jichuan-search: what the user asked for, or why the
// words given are not a command.
#pragma once

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cli/command_line_failure.h"
#include "cli/row_writer.h"

namespace jichuan {

struct CliOptions {
  bool help = false;
  // The keyword arguments joined with single blanks, UTF-8 as the terminal gave them.
  std::string keyword_utf8;
  // A saved page body to scan instead of fetching; "-" is standard input.
  std::optional<std::string> page_path;
  OutputFormat format = OutputFormat::kTsv;
  OutputEncoding encoding = OutputEncoding::kUtf8;
  // Replaces SearchAddressPrefix; UTF-8 as given.
  std::optional<std::string> engine_prefix;
  // Connect and idle-read bound of the fetch.
  std::optional<std::chrono::milliseconds> timeout;
  // Where the fetched body goes, byte for byte, when the fetch succeeds.
  std::optional<std::string> save_page_path;
};

// The one-line synopsis, without a line end.
std::string_view UsageLine();
// The --help text: the synopsis and one line per option, ending in a line end.
std::string_view HelpText();

// Reads the arguments after the program name. Options may come before, between
// or after keywords, as "--name value" or "--name=value"; "--" ends the
// options. Throws UsageFailure for an unknown option, a missing or bad value,
// a repeated option, neither keyword nor --page, or a keyword or a fetch option
// given with --page.
CliOptions ParseCliOptions(std::span<const std::string_view> args);

}  // namespace jichuan
