#include "packaging/manual/manual_page.h"

namespace jichuan {

namespace {

// Running text: nothing in it is read as a roff escape or request.
std::string Text(std::string_view text) {
  std::string out;
  if (text.starts_with('.') || text.starts_with('\'')) out += "\\&";
  for (char c : text) {
    if (c == '\\') {
      out += "\\e";
    } else {
      out += c;
    }
  }
  return out;
}

// An option or value as typed: its hyphens are minus signs, so that the
// page can be searched for them and copied from.
std::string Literal(std::string_view text) {
  std::string out;
  for (char c : Text(text)) {
    if (c == '-') out += '\\';
    out += c;
  }
  return out;
}

std::string OptionHeading(const ReferenceOption& option) {
  std::string heading = "\\fB";
  if (!option.short_name.empty()) heading += Literal(option.short_name) + "\\fR, \\fB";
  heading += Literal(option.long_name) + "\\fR";
  if (!option.value_name.empty()) heading += " \\fI" + Literal(option.value_name) + "\\fR";
  return heading;
}

}  // namespace

std::string ManualPage(const CliReference& reference, std::string_view version) {
  std::string page = ".TH JICHUAN\\-SEARCH 1 \"\" \"jichuan " + Text(version) +
                     "\" \"User Commands\"\n"
                     ".SH NAME\n"
                     "jichuan\\-search \\- write the rows of a web search's result pages\n"
                     ".SH SYNOPSIS\n";
  for (const std::string& synopsis : reference.synopses) page += Literal(synopsis) + "\n.br\n";
  page += ".SH DESCRIPTION\n" + Text(reference.description) + "\n.SH OPTIONS\n";
  for (const ReferenceOption& option : reference.options) {
    page += ".TP\n" + OptionHeading(option) + "\n" + Text(option.help) + "\n";
  }
  if (!reference.notes.empty()) {
    page += ".SH OUTPUT\n";
    for (const std::string& line : reference.notes) page += Text(line) + "\n";
  }
  page += ".SH EXIT STATUS\n";
  for (const ExitStatus& status : reference.exit_statuses) {
    page += ".TP\n.B " + std::to_string(status.code) + "\n" + Text(status.meaning) + "\n";
  }
  return page;
}

}  // namespace jichuan
