// The failures of jichuan-search itself, apart from those of the search run,
// and the text any failure shows on standard error. The command line's own
// messages are UTF-8 (they quote the arguments as given) and are shown as
// they stand, without the error box's full-stop rule.
#pragma once

#include <string>
#include <string_view>

#include "search/failure.h"

namespace jichuan {

// The arguments do not make a command; the message says which word is wrong.
// Exit status 2.
class UsageFailure : public Failure {
 public:
  explicit UsageFailure(std::string utf8_message)
      : Failure(ByteText(std::move(utf8_message)), MessageEncoding::kUtf8) {}
};

// The words make a command, but what they name cannot be used: a keyword GBK
// cannot hold, a keyword file that is not text of its encoding, a file that
// cannot be written. Found before any request is sent. Exit status 2, the
// message shown as it stands (without the usage line).
class RefusedInputFailure : public Failure {
 public:
  explicit RefusedInputFailure(std::string utf8_message)
      : Failure(ByteText(std::move(utf8_message)), MessageEncoding::kUtf8) {}
};

// A file or stream of the command line could not be read or written.
// Exit status 1.
class CommandLineFailure : public Failure {
 public:
  explicit CommandLineFailure(std::string utf8_message)
      : Failure(ByteText(std::move(utf8_message)), MessageEncoding::kUtf8) {}
};

// "jichuan-search: cannot <doing> <file>", followed by ": " and the system's
// reason (ErrnoText) when errno is set. Made right after the call that failed,
// with errno cleared before that call:
//   errno = ENOENT: FileFailure("open the page", "a.html") says
//   "jichuan-search: cannot open the page a.html: No such file or directory".
CommandLineFailure FileFailure(std::string_view doing, std::string_view file);

// `text` between double quotes, as jichuan-search's messages name a value or a
// keyword: "a b" for a b. Nothing inside is escaped.
std::string Quoted(std::string_view text);

// The text a failure shows on standard error, UTF-8: a GBK message as the
// error box's text (the full-stop rule applied, then converted), a UTF-8 one
// (the command line's and the store's own) as it stands; nothing for the
// silent kind.
//   ReplyFailure "404 Not Found" -> "404 Not Found."
std::string FailureText(const Failure& failure);

}  // namespace jichuan
