// The failures of jichuan-search's store: its database, its feed and the
// files they are written to.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

// The store's words, in one place, for the command line and the store alike.
// `path` and `reason` are UTF-8.

// "jichuan-search: cannot <doing> the store <path>: <reason>", `doing` being
// "open", "read", "write", "create" or "use".
inline std::string StoreProblemText(std::string_view doing, std::string_view path,
                                    std::string_view reason) {
  return "jichuan-search: cannot " + std::string(doing) + " the store " + std::string(path) + ": " +
         std::string(reason);
}

// "jichuan-search: there is no store <path>."
inline std::string MissingStoreText(std::string_view path) {
  return "jichuan-search: there is no store " + std::string(path) + ".";
}

// "jichuan-search: <path> is not a store of jichuan-search."
inline ForeignStoreFailure NotAStoreFailure(std::string_view path) {
  return ForeignStoreFailure("jichuan-search: " + std::string(path) +
                             " is not a store of jichuan-search.");
}

// "jichuan-search: <path> is a store of a newer jichuan-search (version
// <version>); this one reads version <readable>."
inline ForeignStoreFailure NewerStoreFailure(std::string_view path, int64_t version,
                                             int64_t readable) {
  return ForeignStoreFailure(
      "jichuan-search: " + std::string(path) + " is a store of a newer jichuan-search (version " +
      std::to_string(version) + "); this one reads version " + std::to_string(readable) + ".");
}

}  // namespace jichuan
