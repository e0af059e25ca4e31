// Runs a built program as a script would: its words, standard input from a
// file, standard output and error into files, and its exit status; and the
// same with the files kept in a scratch folder and read back.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/whole_file.h"

namespace jichuan::test_support {

// Runs `program` with `args` (UTF-8; on Windows handed over as the wide
// command line, so any Unicode word arrives whole) and waits for it. Gives its
// exit status, or -1 when it could not be started or did not exit normally.
int RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
               const std::filesystem::path& input, const std::filesystem::path& output,
               const std::filesystem::path& error);

// What a finished run gave: its exit status (as RunProgram gives it) and the
// bytes it wrote to standard output and standard error.
struct ProcessResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs `program` with `args` through the files "in" (holding `input`), "out"
// and "err" of the existing folder `scratch`, which keeps them afterwards.
// Example: RunIn(dir, "/bin/cat", {}, "a\n") gives {0, "a\n", ""}.
ProcessResult RunIn(const std::filesystem::path& scratch, const std::filesystem::path& program,
                    const std::vector<std::string>& args, const std::string& input = "");

// The lines of a program's output, without their LF: "a\nb\n" and "a\nb"
// give {"a", "b"}; "" gives none.
std::vector<std::string> Lines(const std::string& text);

// The tab-separated fields of one TSV line, an empty last one included:
// "a\t\tb" gives {"a", "", "b"}, "a\t" gives {"a", ""}.
std::vector<std::string> TabFields(const std::string& line);

}  // namespace jichuan::test_support
