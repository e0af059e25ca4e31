/*
 * Finds each block from "<h3 " to the next "</h3>", takes a URL and a title from it and appends
 * them as a row. Positions count from 1, and 0 means not found.
 */
#include "tests/page_scan_reference.h"

namespace jichuan::reference {
namespace {

ByteText UrlOf(const ByteText& block) {
  ByteText url = block;
  // The cut takes only the blank of " href", so without a quote after it the result begins with
  // "href".
  const int32_t a = FindText(" href", url);
  if (a == 0) return url;
  DeleteRange(url, 1, a);
  const int32_t b = FindText("\"", url);
  if (b == 0) return url;
  DeleteRange(url, 1, b);
  const int32_t c = FindText("\"", url);
  DeleteRange(url, c, url.Length());
  return url;
}

ByteText TitleOf(const ByteText& block) {
  ByteText title = block;
  int32_t b = FindText("<", title);
  int32_t c = 1;
  while (b > 0 && c > 0) {
    c = FindText(">", title);
    if (b < c) {
      DeleteRange(title, b, c - b + 1);
    } else if (c > 0) {
      // A ">" before the first "<": cut from that "<" through the first ">"
      // after it, or stop when none follows.
      const int32_t d = FindText(">", CopyRange(title, b + 1, title.Length()));
      if (d == 0) break;
      // d counts from the byte after "<", hence d + 1: in "b > c <d>e", b is 7 and d is 2, and
      // cutting 3 bytes leaves "b > c e".
      DeleteRange(title, b, d + 1);
    }
    b = FindText("<", title);
  }
  return title;
}

}  // namespace

bool ParseResultBlock(ByteText block, ResultRows& rows) {
  const ByteText url = UrlOf(block);
  const ByteText title = TitleOf(block);
  rows.AppendRow(title, url);
  return true;
}

void ScanGbkPage(ByteText page, ResultRows& rows) {
  int32_t a = FindBytes("<h3 ", page);
  while (a > 0) {
    DeleteRange(page, 1, a - 1);
    const int32_t b = FindBytes("</h3>", page);
    const ByteText block = CopyRange(page, 1, b - 1);
    ParseResultBlock(block, rows);
    // Dropping one byte keeps this start from being found again, while a start nested in the block
    // still gets its own row.
    DeleteRange(page, 1, 1);
    a = FindBytes("<h3 ", page);
  }
}

}  // namespace jichuan::reference
