/*
 * Runs a program through the shell with its standard streams redirected to files in a scratch
 * folder, then reads its output back from there.
 */
#include "tests/cli_process.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace jichuan::test_support {
namespace {

std::string ShellQuoted(const std::string& word) {
  std::string quoted = "'";
  // A single quote cannot stand inside single quotes, so it closes them, adds an escaped one and
  // reopens: it's becomes 'it'\''s'.
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace

std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return std::move(bytes).str();
}

void WriteWholeFile(const std::filesystem::path& path, const std::string& bytes) {
  // The temporary stream closes with this statement, so RunProgram's command finds the input
  // written.
  std::ofstream(path, std::ios::binary) << bytes;
}

// Runs that overlap need separate scratch folders, since the three file names are fixed.
ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::filesystem::path& scratch, const std::string& input) {
  WriteWholeFile(scratch / "in", input);
  std::string command = ShellQuoted(program);
  for (const std::string& arg : args) command += " " + ShellQuoted(arg);
  command += " <" + ShellQuoted(scratch / "in") + " >" + ShellQuoted(scratch / "out") + " 2>" +
             ShellQuoted(scratch / "err");
  const int raw = std::system(command.c_str());
  ProcessResult result;
  // -1 means the shell did not exit normally, as when a signal ends it.
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.out = ReadWholeFile(scratch / "out");
  result.err = ReadWholeFile(scratch / "err");
  return result;
}

}  // namespace jichuan::test_support
