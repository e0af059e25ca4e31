// Writing result rows for scripts: TSV, CSV (RFC 4180) or JSON, in UTF-8 or
// as the GBK bytes the system holds.
#pragma once

#include <span>
#include <string>

#include "search/byte_text.h"
#include "search/search_run.h"

namespace jichuan {

enum class OutputFormat { kTsv, kCsv, kJson };
enum class OutputEncoding { kUtf8, kGbk };

// The whole output for `rows`, in page order.
// - TSV: "title<TAB>url<LF>" per row, no header; backslash, tab, LF, CR and
//   the zero byte in a field become \\ \t \n \r \0. In GBK a backslash that is
//   the trail byte of a double-byte character belongs to it and stays as is.
// - CSV: the header "title,url", then one record per row, every line ending in
//   CR LF; a field holding a comma, a double quote, CR or LF is quoted, with
//   its double quotes doubled.
// - JSON: an array of {"title": ..., "url": ...} objects, always UTF-8 whatever
//   the encoding; '"', '\' and every control character below 0x20 are escaped.
// In UTF-8 each field is converted from GBK first, each byte that does not
// start a valid GBK character becoming U+FFFD; in GBK the bytes are written as
// held.
std::string FormatRows(std::span<const ResultRow> rows, OutputFormat format,
                       OutputEncoding encoding);

}  // namespace jichuan
