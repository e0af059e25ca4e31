// Runs the built jichuan-search as a script would, in a scratch folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace jichuan::test_support {

struct ProcessResult {
  int status = -1;  // the exit status, -1 when the program did not exit
  std::string out;
  std::string err;
};

// Runs `program` with `args`, `input` on standard input; standard output and
// error are caught through files in `scratch`, which must exist.
ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::filesystem::path& scratch, const std::string& input = "");

std::string ReadWholeFile(const std::filesystem::path& path);
void WriteWholeFile(const std::filesystem::path& path, const std::string& bytes);

}  // namespace jichuan::test_support
