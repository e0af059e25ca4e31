// Writing result rows for scripts: TSV, CSV (RFC 4180) or JSON, in UTF-8 or
// as the GBK bytes the system holds.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "search/byte_text.h"
#include "search/search_run.h"

namespace jichuan {

enum class OutputFormat { kTsv, kCsv, kJson, kJsonLines };
enum class OutputEncoding { kUtf8, kGbk };

// A result row with where it was found and where it leads.
struct DetailedRow {
  ByteText title;
  ByteText url;
  ByteText keyword;  // as searched, GBK
  int32_t page = 1;  // 1-based
  int32_t rank = 1;  // 1-based on its page
  ByteText target;   // where the URL leads; empty where it could not be had
};

// The columns written after title and url, in this order, each when asked:
// keyword; page and rank; target.
struct RowColumns {
  bool keyword = false;
  bool page_and_rank = false;
  bool target = false;
};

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

// The same for detailed rows, with the `columns` asked for after title and
// url: in TSV and CSV as more fields (CSV names them in its header:
// "title,url,keyword,page,rank,target"), in JSON as more members of each
// object in that order, page and rank as bare numbers. Without columns the
// output is that of the rows' title and url alone.
std::string FormatRows(std::span<const DetailedRow> rows, const RowColumns& columns,
                       OutputFormat format, OutputEncoding encoding);

}  // namespace jichuan
