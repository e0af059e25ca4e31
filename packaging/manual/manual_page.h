// The manual page jichuan-search(1), in roff (man macros).
#pragma once

#include <string>
#include <string_view>

#include "packaging/manual/cli_reference.h"

namespace jichuan {

// Sections NAME, SYNOPSIS, DESCRIPTION, OPTIONS (every option, its value and
// help), OUTPUT (the notes) and EXIT STATUS (every status), the header naming
// `version`. Text is escaped for roff: a backslash becomes "\e", a "-" in an
// option or value "\-", and a line that would start with "." or "'" starts
// with "\&" so that it is never read as a request.
//   option {"--pages", "", "N", {}, "result pages"} ->
//     ".TP\n\\fB\\-\\-pages\\fR \\fIN\\fR\nresult pages\n"
std::string ManualPage(const CliReference& reference, std::string_view version);

}  // namespace jichuan
