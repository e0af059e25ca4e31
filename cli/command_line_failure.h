// The failures of jichuan-search itself, apart from those of the search run.
// Their messages are UTF-8 (they quote the arguments as given) and are shown
// as they stand, without the error box's full-stop rule.
#pragma once

#include <string>

#include "search/failure.h"

namespace jichuan {

// The arguments do not make a command; the message says which word is wrong.
// Exit status 2.
class UsageFailure : public Failure {
 public:
  explicit UsageFailure(std::string utf8_message) : Failure(ByteText(std::move(utf8_message))) {}
};

// A file or stream of the command line could not be read or written.
// Exit status 1.
class CommandLineFailure : public Failure {
 public:
  explicit CommandLineFailure(std::string utf8_message)
      : Failure(ByteText(std::move(utf8_message))) {}
};

}  // namespace jichuan
