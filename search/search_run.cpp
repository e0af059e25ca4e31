#include "search/search_run.h"

#include "search/page_scan.h"
#include "search/verification_marks.h"

namespace jichuan {
namespace {

// Bytes that would split or corrupt the request line if sent raw.
bool IsControlByte(unsigned char b) { return b < 0x20 || b == 0x7F; }

}  // namespace

const ByteText& SearchAddressPrefix() {
  static const ByteText prefix("http://www.baidu.com/s?ie=gbk&wd=");
  return prefix;
}

ByteText EncodeKeyword(const ByteText& keyword) {
  // Holds no lead byte, so FindText on it is a plain membership test.
  static const ByteText ReservedChars(" +&#/<>[]{}()*%$@^");
  ByteText encoded;
  for (int32_t i = 1; i <= keyword.Length(); ++i) {
    const unsigned char b = ByteAt(keyword, i);
    if (FindText(FromByte(b), ReservedChars) > 0 || IsControlByte(b)) {
      encoded += "%" + ToHex(b, 2);
    } else {
      encoded += FromByte(b);
    }
  }
  return encoded;
}

void RunSearch(SearchView& view, const FetchPageFunction& fetch_page,
               const ByteText& address_prefix, int64_t row_memory_bound) {
  if (TrimBlanks(view.ReadKeyword()).IsEmpty()) return;
  view.RemoveAllRows();
  // Read again, as the window does: the keyword sent is the box's text now.
  const ByteText keyword = TrimBlanks(view.ReadKeyword());
  const ByteText encoded = EncodeKeyword(keyword);
  const ByteText address = address_prefix + encoded;
  ByteText body = fetch_page(address);
  // Judged before the scan takes the body; only a page without result blocks
  // can be the verification page, so such a page adds no rows first.
  std::optional<VerificationMark> verification = FindVerificationPage(body.View());
  ConvertAndScanBody(std::move(body), view, row_memory_bound);
  if (verification) throw VerificationPageFailure(std::move(*verification));
}

void ConvertAndScanBody(ByteText body, ResultRows& rows, int64_t row_memory_bound) {
  ScanGbkPage(ConvertUtf8ToAnsi(std::move(body)), rows, row_memory_bound);
}

}  // namespace jichuan
