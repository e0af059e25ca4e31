#include "cli/cli_options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <set>
#include <string>

namespace jichuan {

namespace {

constexpr std::string_view kUsageLine =
    "usage: jichuan-search [options] KEYWORD... | jichuan-search [options] --keywords FILE|- | "
    "jichuan-search [options] --page FILE|- (--help lists the options)";

constexpr std::string_view kHelpText =
    "usage: jichuan-search [options] KEYWORD...\n"
    "       jichuan-search [options] --keywords FILE|-\n"
    "       jichuan-search [options] --page FILE|-\n"
    "Searches Baidu for KEYWORD (sent as GBK) and writes one row per result: title and URL.\n"
    "  --page FILE       scan a saved page body (UTF-8) instead of searching; - is standard "
    "input\n"
    "  --format FORMAT   tsv (default), csv or json\n"
    "  --encoding ENC    utf-8 (default) or gbk, the bytes as held (tsv and csv only)\n"
    "  --engine PREFIX   search address before the keyword, such as "
    "http://127.0.0.1:8080/s?ie=gbk&wd=\n"
    "                    (a port is a number from 1 to 65535, followed by \"/\")\n"
    "  --timeout SECONDS bound on connecting and on a read that receives nothing\n"
    "  --save-page FILE  keep the fetched page body, byte for byte, when the fetch succeeds\n"
    "                    (one keyword and one page only)\n"
    "  --keywords FILE   search each keyword of FILE (UTF-8, one a line; blank lines and lines\n"
    "                    starting with # skipped; - is standard input) instead of KEYWORD;\n"
    "                    a failed keyword is reported and the run goes on\n"
    "  --pages N         result pages 1 to N (1 to 50), page k asked with &pn=10*(k-1);\n"
    "                    a page without results ends that keyword's pages\n"
    "  --delay SECONDS   pause between two requests to the engine, give or take a quarter\n"
    "                    (default 2; 0 for none)\n"
    "  --resolve         look up where each of the engine's /link?url= links leads, 4 at a\n"
    "                    time, each within --timeout; other rows keep their URL as the target\n"
    "  --user-agent TEXT the User-Agent line's value\n"
    "  --cacert FILE     trust the certificate authorities of FILE (PEM) besides the system's,\n"
    "                    for an https --engine\n"
    "  --help            show this text\n"
    "TSV writes backslash, tab, LF, CR and the zero byte as \\\\ \\t \\n \\r \\0; with --encoding "
    "gbk a\n"
    "backslash that is the second byte of a double-byte character belongs to that character and\n"
    "is written as it is. CSV follows RFC 4180 with the header title,url; JSON is always UTF-8.\n"
    "After title and url come keyword (with --keywords), page and rank (with --pages) and target\n"
    "(with --resolve), as columns in TSV and CSV and as members in JSON.\n"
    "When the engine answers with its verification page, the run stops: wait before trying again.\n"
    "Exit status: 0 done, 1 a search failed, 2 wrong usage, 3 the engine asked for verification.\n";

// Every option but --help and --resolve takes a value.
constexpr std::array<std::string_view, 11> kValueOptions = {
    "--page",     "--format", "--encoding", "--engine",     "--timeout", "--save-page",
    "--keywords", "--pages",  "--delay",    "--user-agent", "--cacert"};

constexpr int32_t kMostPages = 50;
// The longest pause the user may ask for: one hour.
constexpr double kMaxDelaySeconds = 3'600;

// The longest wait the user may ask for: one day.
constexpr double kMaxTimeoutSeconds = 86'400;

[[noreturn]] void Refuse(std::string_view what) { throw UsageFailure(std::string(what)); }

OutputFormat ParseFormat(std::string_view value) {
  if (value == "tsv") return OutputFormat::kTsv;
  if (value == "csv") return OutputFormat::kCsv;
  if (value == "json") return OutputFormat::kJson;
  Refuse("--format takes tsv, csv or json, not \"" + std::string(value) + "\"");
}

OutputEncoding ParseEncoding(std::string_view value) {
  if (value == "utf-8" || value == "utf8") return OutputEncoding::kUtf8;
  if (value == "gbk") return OutputEncoding::kGbk;
  Refuse("--encoding takes utf-8 or gbk, not \"" + std::string(value) + "\"");
}

// A number of seconds in fixed notation (no "+", no exponent, no unit), or
// nothing.
std::optional<double> ReadSeconds(std::string_view value) {
  double seconds = 0;
  const char* end = value.data() + value.size();
  auto [stop, error] = std::from_chars(value.data(), end, seconds, std::chars_format::fixed);
  if (value.empty() || error != std::errc() || stop != end) return std::nullopt;
  return seconds;
}

// Rounded up, so that a short wait never becomes none.
std::chrono::milliseconds Milliseconds(double seconds) {
  return std::chrono::milliseconds(static_cast<int64_t>(std::ceil(seconds * 1000)));
}

std::chrono::milliseconds ParseTimeout(std::string_view value) {
  const std::optional<double> seconds = ReadSeconds(value);
  if (!seconds || !(*seconds > 0) || *seconds > kMaxTimeoutSeconds) {
    Refuse("--timeout takes a number of seconds above 0 and up to 86400, not \"" +
           std::string(value) + "\"");
  }
  return Milliseconds(*seconds);
}

std::chrono::milliseconds ParseDelay(std::string_view value) {
  const std::optional<double> seconds = ReadSeconds(value);
  if (!seconds || !(*seconds >= 0) || *seconds > kMaxDelaySeconds) {
    Refuse("--delay takes a number of seconds from 0 up to 3600, not \"" + std::string(value) +
           "\"");
  }
  return Milliseconds(*seconds);
}

int32_t ParsePages(std::string_view value) {
  int32_t pages = 0;
  auto [stop, error] = std::from_chars(value.data(), value.data() + value.size(), pages);
  if (value.empty() || error != std::errc() || stop != value.data() + value.size() || pages < 1 ||
      pages > kMostPages) {
    Refuse("--pages takes a whole number from 1 to 50, not \"" + std::string(value) + "\"");
  }
  return pages;
}

// The value goes into the request head as it stands, so it must stay one line.
std::string UserAgent(std::string_view value) {
  if (value.empty() || std::ranges::any_of(value, [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
      })) {
    Refuse("--user-agent takes a non-empty text without control characters");
  }
  return std::string(value);
}

std::string NonEmpty(std::string_view name, std::string_view value) {
  if (value.empty()) Refuse(std::string(name) + " takes a non-empty value");
  return std::string(value);
}

// The port text of an address as the fetch reads it, after it has turned each
// backslash into "/" (a UTF-8 address has no double-byte character to spare):
// after the first ":" of the host part, which runs from after "://" (or from
// the start) to the next "/". Nothing when the host part has no ":";
// `runs_on` tells whether the prefix ends there, so that the keyword would be
// read as more of the port.
struct PortText {
  std::string text;
  bool runs_on = false;
};

std::optional<PortText> FindPortText(std::string address) {
  std::ranges::replace(address, '\\', '/');
  const size_t scheme_end = address.find("://");
  const size_t host_start = scheme_end == std::string::npos ? 0 : scheme_end + 3;
  const size_t host_end = std::min(address.find('/', host_start), address.size());
  const std::string_view host_part =
      std::string_view(address).substr(host_start, host_end - host_start);
  const size_t colon = host_part.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  return PortText{std::string(host_part.substr(colon + 1)), host_end == address.size()};
}

bool IsPortNumber(std::string_view text) {
  unsigned port = 0;
  auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  return !text.empty() && error == std::errc() && stop == text.data() + text.size() && port >= 1 &&
         port <= 65535;
}

// The fetch would send an address with an unreadable port to port 80 instead.
std::string EnginePrefix(std::string_view value) {
  std::string prefix = NonEmpty("--engine", value);
  const std::optional<PortText> port = FindPortText(prefix);
  if (!port) return prefix;
  if (!IsPortNumber(port->text)) {
    Refuse("--engine \"" + prefix + "\": the port must be a number from 1 to 65535, not \"" +
           port->text + "\"");
  }
  if (port->runs_on) {
    Refuse("--engine \"" + prefix + "\": a \"/\" must follow the port, or the KEYWORD joins it");
  }
  return prefix;
}

// The options that shape a run of many searches.
void ApplySearchRunOption(CliOptions& options, std::string_view name, std::string_view value) {
  if (name == "--keywords") {
    options.keywords_path = NonEmpty(name, value);
  } else if (name == "--pages") {
    options.pages = ParsePages(value);
  } else if (name == "--delay") {
    options.delay = ParseDelay(value);
  } else if (name == "--user-agent") {
    options.user_agent = UserAgent(value);
  } else {
    options.cacert_path = NonEmpty(name, value);
  }
}

void ApplyOption(CliOptions& options, std::string_view name, std::string_view value) {
  if (name == "--page") {
    options.page_path = NonEmpty(name, value);
  } else if (name == "--format") {
    options.format = ParseFormat(value);
  } else if (name == "--encoding") {
    options.encoding = ParseEncoding(value);
  } else if (name == "--engine") {
    options.engine_prefix = EnginePrefix(value);
  } else if (name == "--timeout") {
    options.timeout = ParseTimeout(value);
  } else if (name == "--save-page") {
    options.save_page_path = NonEmpty(name, value);
  } else {
    ApplySearchRunOption(options, name, value);
  }
}

bool AnySearchOption(const CliOptions& options, const std::set<std::string>& seen) {
  return options.engine_prefix || options.timeout || options.save_page_path ||
         options.keywords_path || options.pages || options.resolve || options.user_agent ||
         options.cacert_path || seen.contains("--delay");
}

void CheckSearch(const CliOptions& options, bool keyword_given) {
  if (options.keywords_path && keyword_given) Refuse("--keywords takes no KEYWORD");
  if (!options.keywords_path && !keyword_given) {
    Refuse("a KEYWORD, --keywords or --page is needed");
  }
  if (options.save_page_path && (options.keywords_path || options.pages.value_or(1) > 1)) {
    Refuse("--save-page keeps one page: not with --keywords or more than one of --pages");
  }
}

void CheckCombination(const CliOptions& options, bool keyword_given,
                      const std::set<std::string>& seen) {
  if (!options.page_path) return CheckSearch(options, keyword_given);
  if (keyword_given) Refuse("--page takes no KEYWORD");
  if (AnySearchOption(options, seen)) {
    Refuse(
        "--engine, --timeout, --save-page, --keywords, --pages, --delay, --resolve, "
        "--user-agent and --cacert need a search, not --page");
  }
}

class ArgumentReader {
 public:
  explicit ArgumentReader(std::span<const std::string_view> args) : args_(args) {}

  CliOptions Read() {
    while (next_ < args_.size()) {
      std::string_view arg = args_[next_++];
      if (options_only_ended_ || arg == "-" || !arg.starts_with("-")) {
        AddKeyword(arg);
      } else if (arg == "--") {
        options_only_ended_ = true;
      } else if (arg == "--help" || arg == "-h") {
        options_.help = true;
        return options_;
      } else if (arg.starts_with("--resolve=")) {
        Refuse("--resolve takes no value");
      } else if (arg == "--resolve") {
        if (!seen_.insert(std::string(arg)).second) Refuse("--resolve is given twice");
        options_.resolve = true;
      } else {
        ReadOption(arg);
      }
    }
    CheckCombination(options_, keyword_given_, seen_);
    return options_;
  }

 private:
  void AddKeyword(std::string_view word) {
    if (keyword_given_) options_.keyword_utf8 += ' ';
    options_.keyword_utf8 += word;
    keyword_given_ = true;
  }

  void ReadOption(std::string_view arg) {
    size_t equals = arg.find('=');
    std::string_view name = arg.substr(0, equals);
    if (std::ranges::find(kValueOptions, name) == kValueOptions.end()) {
      Refuse("unknown option " + std::string(name));
    }
    if (!seen_.insert(std::string(name)).second) Refuse(std::string(name) + " is given twice");
    if (equals != std::string_view::npos) {
      ApplyOption(options_, name, arg.substr(equals + 1));
    } else if (next_ < args_.size()) {
      ApplyOption(options_, name, args_[next_++]);
    } else {
      Refuse(std::string(name) + " needs a value");
    }
  }

  std::span<const std::string_view> args_;
  size_t next_ = 0;
  bool options_only_ended_ = false;
  bool keyword_given_ = false;
  std::set<std::string> seen_;
  CliOptions options_;
};

}  // namespace

std::string_view UsageLine() { return kUsageLine; }
std::string_view HelpText() { return kHelpText; }

CliOptions ParseCliOptions(std::span<const std::string_view> args) {
  return ArgumentReader(args).Read();
}

}  // namespace jichuan
