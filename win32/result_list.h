// The result list on Windows: a report-style list view of (title, URL) rows
// under a two-column header, whole-row single selection, grid lines, no
// sorting; a text cut off by its column shows whole in the list's own tip.
// The "标题" column starts at the width it is given; the user may drag its
// divider in the header. The "URL" column always takes the rest of the list's
// client width, following every resize of the list and of the title column.
#pragma once

#include <windows.h>
// after windows.h, whose types it uses
#include <commctrl.h>

#include <optional>

#include "search/byte_text.h"

namespace jichuan::win32 {

// Creates the list in `parent` with the identifier `id`, drawn in `font`, its
// title column `title_column_width` pixels wide. It is placed later. The list
// keeps its rows' texts itself, as GBK byte text, and asks `parent` for each
// cell it shows with LVN_GETDISPINFOW, which the parent answers with
// ShowResultCell. Throws Failure when the list cannot be made.
HWND CreateResultList(HWND parent, int id, HFONT font, int title_column_width);

void RemoveAllResultRows(HWND list);

// Appends one row at the end and keeps its texts as they are. Throws
// OutOfMemoryFailure when the list cannot take it.
void AppendResultRow(HWND list, const ByteText& title, const ByteText& url);

// Answers the list's request for the text of one cell: the row's title on one
// line (OneLineTitle: "\r\n百度" shows as " 百度") or its URL as it stands, in
// UTF-16, cut to the room the request gives. A row the list does not hold
// shows empty.
void ShowResultCell(HWND list, NMLVDISPINFOW& request);

// The URL of the first selected row in list order, as it was appended, if a
// row is selected.
std::optional<ByteText> SelectedUrl(HWND list);

// Gives the URL column the rest of the list's client width now.
void SizeUrlColumn(HWND list);

}  // namespace jichuan::win32
