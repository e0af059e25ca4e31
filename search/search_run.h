// The search run: from the keyword box to result rows, driven the same way by
// the window and by the command-line companion.
#pragma once

#include <cstdint>
#include <functional>

#include "search/byte_text.h"

namespace jichuan {

// Fetches the body at an address, byte for byte, or throws a Failure.
using FetchPageFunction = std::function<ByteText(const ByteText& address)>;

// One result: the title (column "标题") and its URL (column "URL").
struct ResultRow {
  ByteText title;
  ByteText url;
};

// Where result rows go.
class ResultRows {
 public:
  virtual ~ResultRows() = default;
  // Appends one row at the end: caption (title) and one sub-item (URL).
  virtual void AppendRow(const ByteText& title, const ByteText& url) = 0;
};

// What a row costs whoever holds it: its text, and a fixed charge of the row
// object and one heap block header (with the allocator's rounding) per text.
// An empty row costs kRowFixedCost, 96 bytes where a text is 32.
inline constexpr int64_t kRowFixedCost = int64_t{sizeof(ResultRow)} + 2 * 16;
inline int64_t RowMemoryCost(const ByteText& title, const ByteText& url) {
  return kRowFixedCost + title.Length() + url.Length();
}

// The most the rows of one run may cost: 256 MiB. Past it the run throws
// OutOfMemoryFailure, so no page can make a run hold much more than the page
// and this bound.
inline constexpr int64_t kRowMemoryBound = int64_t{256} * 1024 * 1024;

// The bound for rows that are handed on as they come and held by no one.
inline constexpr int64_t kUnheldRows = INT64_MAX;

// What the run needs of the window: the keyword box and the result list.
class SearchView : public ResultRows {
 public:
  // The keyword box's current text, as GBK bytes.
  virtual ByteText ReadKeyword() = 0;
  virtual void RemoveAllRows() = 0;
};

// "http://www.baidu.com/s?ie=gbk&wd=": the search address before the keyword.
const ByteText& SearchAddressPrefix();

// The keyword with the 18 reserved bytes " +&#/<>[]{}()*%$@^" and the control
// bytes 0x00-0x1F and 0x7F written as "%" and two upper-case hex digits; every
// other byte, 0x80 and up included, passes unchanged.
ByteText EncodeKeyword(const ByteText& keyword);

// One press of the fetch button: trims the keyword (blank: nothing happens),
// removes all rows, encodes the keyword read again, fetches `address_prefix` +
// encoded keyword, and scans the page into rows (ConvertAndScanBody), which may cost
// `row_memory_bound` bytes. A page that is the engine's verification page
// (FindVerificationPage) throws VerificationPageFailure after its scan. Catches
// nothing: a failure ends the run where it happens. The body is converted and
// scanned in the storage the fetch gave.
void RunSearch(SearchView& view, const FetchPageFunction& fetch_page,
               const ByteText& address_prefix = SearchAddressPrefix(),
               int64_t row_memory_bound = kRowMemoryBound);

// The run's last two steps: converts a UTF-8 body to GBK in its own storage
// and appends one row per result block, in page order. Throws
// OutOfMemoryFailure instead of appending a row that would make the rows cost
// more than `row_memory_bound` bytes (RowMemoryCost); the rows appended before
// stay. Pass the body with std::move to keep a second page from being made.
void ConvertAndScanBody(ByteText body, ResultRows& rows,
                        int64_t row_memory_bound = kRowMemoryBound);

}  // namespace jichuan
