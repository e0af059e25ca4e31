// The search run: from the keyword box to result rows, driven the same way by
// the window and by the command-line companion.
#pragma once

#include <functional>

#include "search/byte_text.h"

namespace jichuan {

// Fetches the body at an address, byte for byte, or throws a Failure.
using FetchPageFunction = std::function<ByteText(const ByteText& address)>;

// Where result rows go.
class ResultRows {
 public:
  virtual ~ResultRows() = default;
  // Appends one row at the end: caption (title) and one sub-item (URL).
  virtual void AppendRow(const ByteText& title, const ByteText& url) = 0;
};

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
// encoded keyword, and scans the page into rows (ScanPageBody). Catches
// nothing: a failure ends the run where it happens.
void RunSearch(SearchView& view, const FetchPageFunction& fetch_page,
               const ByteText& address_prefix = SearchAddressPrefix());

// The run's last two steps: converts a UTF-8 body to GBK and appends one row
// per result block, in page order. Throws OutOfMemoryFailure once the rows'
// text passes 256 MiB; the rows appended before stay.
void ScanPageBody(const ByteText& body, ResultRows& rows);

}  // namespace jichuan
