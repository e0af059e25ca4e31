// The command line of jichuan-search: what the user asked for, or why the
// words given are not a command.
#pragma once

#include <chrono>
#include <cstdint>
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
  // A file of keywords, one a line, in place of KEYWORD arguments; "-" is
  // standard input.
  std::optional<std::string> keywords_path;
  // Result pages 1 to N of each keyword (1 to 50), each asked with "&pn=".
  std::optional<int32_t> pages;
  // The pause between two requests to the engine, before jitter.
  std::chrono::milliseconds delay{2000};
  // Look up where each of the engine's redirect links leads.
  bool resolve = false;
  // Replaces the User-Agent line's value.
  std::optional<std::string> user_agent;
  // A certificate authority file trusted besides the system's, for https.
  std::optional<std::string> cacert_path;
};

// The one-line synopsis, without a line end.
std::string_view UsageLine();
// The --help text: the synopsis and one line per option, ending in a line end.
std::string_view HelpText();

// Reads the arguments after the program name. Options may come before, between
// or after keywords, as "--name value" or "--name=value" (--resolve and --help
// take none); "--" ends the options. Throws UsageFailure for an unknown
// option, a missing or bad value, a repeated option, none of KEYWORD,
// --keywords and --page, KEYWORD with --keywords, a keyword or a fetch option
// given with --page, or --save-page with --keywords or more than one page.
CliOptions ParseCliOptions(std::span<const std::string_view> args);

}  // namespace jichuan
