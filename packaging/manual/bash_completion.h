// The bash completion of jichuan-search.
#pragma once

#include <string>

#include "packaging/manual/cli_reference.h"

namespace jichuan {

// A bash script defining the completion of jichuan-search: after an option
// that takes a file, file names; after one with choices, the choices; after
// another that takes a value, nothing; and a word starting with "-" completes
// to every option's long and short form.
std::string BashCompletion(const CliReference& reference);

}  // namespace jichuan
