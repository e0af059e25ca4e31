// The failures of jichuan-search's store: its database, its feed and the
// files they are written to.
#pragma once

#include <string>

#include "search/byte_text.h"
#include "search/failure.h"

namespace jichuan {

// The store could not be opened, read or written: the message (UTF-8) names
// the file and says why, "jichuan-search: cannot write the store s.sqlite:
// attempt to write a readonly database".
class StoreFailure : public Failure {
 public:
  explicit StoreFailure(std::string utf8_message)
      : Failure(ByteText(std::move(utf8_message)), MessageEncoding::kUtf8) {}
};

// The file is not a store of this program, or is one of a newer version; it
// was left byte for byte as it was. "jichuan-search: notes.db is not a store
// of jichuan-search." / "...: s.sqlite is a store of a newer jichuan-search
// (version 3); this one reads version 1."
class ForeignStoreFailure : public StoreFailure {
 public:
  using StoreFailure::StoreFailure;
};

}  // namespace jichuan
