// What --clean and --no-ads make of a run's rows: titles and URLs as the text
// a reader sees rather than the page's markup, and the rows left out.
// Rows stay the page's GBK bytes; the text is made as each row is written, in
// the output's encoding, so that UTF-8 output can hold every character a
// reference names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/output/row_writer.h"
#include "search/byte_text.h"

namespace jichuan {

// Which rows a run leaves out of its output.
struct RowsLeftOut {
  // --no-ads: every advertisement (DetailedRow::advertisement).
  bool advertisements = false;
  // --clean: every row whose URL ends in a backslash (IsScriptStringHeading).
  bool script_string_headings = false;
};

// Whether `url` (GBK) ends in a backslash: the row was cut from a heading
// copied inside a script string, whose quotes the page writes as \", so the
// scan's URL runs up to that backslash. A trail byte 0x5C of a double-byte
// character is no backslash.
//   "http://e/baidu.php?url=0a\\"  -> true
//   "http://e/a\\b", ""            -> false
//   "http://e/\x95\x5C" (GBK 昞)   -> false
bool IsScriptStringHeading(const ByteText& url);

// Takes out of `rows` those `left_out` names, keeping the order (and the page
// ranks) of the rest.
void LeaveOutRows(std::vector<DetailedRow>& rows, const RowsLeftOut& left_out);

// The title as --clean writes it, from `text` in `encoding` (UTF-8 converted
// from the row's GBK, or the GBK bytes as held): character references decoded
// (DecodeCharacterReferences, or DecodeCharacterReferencesInGbk, which keeps
// the reference of a character GBK lacks), then each run of blanks and line
// breaks (space, tab, LF, FF, CR) made one space, and none at either end;
// every other control character (ControlCharacterLength) is dropped. A
// no-break space is a character of its own and stays.
//   "\n   IP&nbsp;&amp;\t\r\n  DNS  " -> "IP\u00A0& DNS"
//   "a \x1B]0;t\x07 &#27;[2Jb" -> "a ]0;t [2Jb"
//   "&#x1F600;&#10;x" -> UTF-8 "\U0001F600 x"; GBK "&#x1F600; x"
std::string CleanTitle(std::string_view text, OutputEncoding encoding);

// The URL as --clean writes it: character references decoded as for the
// title, then its control characters dropped (tab stays); blanks stay as
// they are.
//   "https://h/s?id=1&amp;wfr=spider" -> "https://h/s?id=1&wfr=spider"
std::string CleanUrl(std::string_view text, OutputEncoding encoding);

}  // namespace jichuan
