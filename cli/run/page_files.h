// The page files of jichuan-search: a saved body to scan, a fetched body to keep.
#pragma once

#include <istream>
#include <string>

#include "search/byte_text.h"
#include "search/search_run.h"

namespace jichuan {

// Each throws CommandLineFailure when the file cannot be read or written.

// The bytes of the file at `path`, or of `standard_input` when path is "-",
// read straight into one buffer: of the file's size, or grown as needed for
// standard input and files that tell no size.
ByteText ReadPageBody(const std::string& path, std::istream& standard_input);

// Writes `body` byte for byte to the file at `path`, replacing it.
void WritePageBody(const std::string& path, const ByteText& body);

// `fetch`, and when it succeeds the body is written to the file at `path`
// before it is handed on. A failed fetch writes nothing.
FetchPageFunction SavingPageTo(std::string path, FetchPageFunction fetch);

}  // namespace jichuan
