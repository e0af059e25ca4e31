// The search run: from the keyword box to result rows, driven the same way by
// the window and by the command-line companion.
#pragma once

#include <functional>

#include "search/byte_text.h"

namespace jichuan {

// Fetches the body at an address, byte for byte, or throws a Failure.
using FetchPageFunction = std::function<ByteText(const ByteText& address)>;

// What the run needs of the window: the keyword box and the result list.
class SearchView {
 public:
  virtual ~SearchView() = default;
  // The keyword box's current text, as GBK bytes.
  virtual ByteText ReadKeyword() = 0;
  virtual void RemoveAllRows() = 0;
  // Appends one row at the end: caption (title) and one sub-item (URL).
  virtual void AppendRow(const ByteText& title, const ByteText& url) = 0;
};

// "http://www.baidu.com/s?ie=gbk&wd=": the search address before the keyword.
const ByteText& SearchAddressPrefix();

}  // namespace jichuan
