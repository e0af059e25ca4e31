// The process side of jichuan-search: its command line as UTF-8 words, file
// names that reach the system whole, and standard streams that carry exactly
// the bytes written.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

namespace jichuan {

// The words after the program name, in UTF-8. On Windows they are read from
// the wide command line, so a Chinese keyword or file name arrives whole
// whatever the ANSI code page; elsewhere they are argv as the terminal gave
// them (UTF-8).
std::vector<std::string> ProgramArguments(int argc, char** argv);

// Writes `text` to `stream` and flushes it, so that it shows at once; true
// when the stream took all of it.
bool WriteAndFlush(std::ostream& stream, std::string_view text);

// std::fopen for a UTF-8 file name (_wfopen on Windows). Null on failure,
// with errno set.
std::FILE* OpenUtf8File(std::string_view utf8, const char* mode);

// Text to Unicode characters, as a console shows them: each complete
// character is passed on as UTF-16 to `show`; a character cut off at the end
// of a write waits for the next one, so a multi-byte character split between
// two writes still shows as one. The bytes are UTF-8 until TakeGbk(); what
// is left of a character at the end is shown as U+FFFD.
class ConsoleTextBuffer : public std::streambuf {
 public:
  using Show = void (*)(void* context, std::u16string_view units);
  ConsoleTextBuffer(Show show, void* context) : show_(show), context_(context) {}
  ~ConsoleTextBuffer() override;

  // The bytes written from now on are GBK.
  void TakeGbk();

 protected:
  int_type overflow(int_type byte) override;
  std::streamsize xsputn(const char* bytes, std::streamsize count) override;
  int sync() override;

 private:
  // Shows what is pending, a character cut off included.
  void ShowAll();

  Show show_;
  void* context_;
  bool gbk_ = false;
  std::string pending_;
};

// When `stream` shows on a console (its buffer is a ConsoleTextBuffer), the
// bytes written to it from now on are read as GBK: rows written with
// --encoding gbk show as the characters they are. A stream to a file or a
// pipe takes the bytes as they are and is left alone.
void ShowGbkOnConsole(std::ostream& stream);

// Whether what is written to `stream` shows on a terminal: a console's
// buffer (ConsoleTextBuffer), or the process's standard output or error
// when that is a terminal. A file, a pipe or a string stream is none.
bool ShowsOnATerminal(std::ostream& stream);

// Standard output and error of the program. Both carry the bytes written
// unchanged (on Windows in binary mode: LF stays LF); a Windows console gets
// them as UTF-8 text (or GBK, ShowGbkOnConsole) shown in Unicode
// (WriteConsoleW), so Chinese shows in any console code page.
class StandardStreams {
 public:
  StandardStreams();
  ~StandardStreams();
  StandardStreams(const StandardStreams&) = delete;
  StandardStreams& operator=(const StandardStreams&) = delete;

  std::ostream& Out() { return out_; }
  std::ostream& Err() { return err_; }
  bool ErrIsTerminal() const { return err_is_terminal_; }

 private:
  std::unique_ptr<std::streambuf> out_console_;
  std::unique_ptr<std::streambuf> err_console_;
  std::ostream out_;
  std::ostream err_;
  bool err_is_terminal_ = false;
};

}  // namespace jichuan
