// Runs a built program as a script would: its words, standard input from a
// file, standard output and error into files, and its exit status.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace jichuan::test_support {

// Runs `program` with `args` (UTF-8; on Windows handed over as the wide
// command line, so any Unicode word arrives whole) and waits for it. Gives its
// exit status, or -1 when it could not be started or did not exit normally.
int RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
               const std::filesystem::path& input, const std::filesystem::path& output,
               const std::filesystem::path& error);

}  // namespace jichuan::test_support
