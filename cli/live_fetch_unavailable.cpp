// Stands in for the live fetch in a build without the fetch library.
#include "cli/command_line_failure.h"
#include "cli/live_fetch.h"

namespace jichuan {

FetchPageFunction MakeLiveFetch(std::optional<std::chrono::milliseconds>) {
  return [](const ByteText&) -> ByteText {
    throw CommandLineFailure(
        "jichuan-search: this build cannot fetch pages; scan a saved one with --page");
  };
}

}  // namespace jichuan
