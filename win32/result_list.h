// The result list on Windows: a report-style list view of (title, URL) rows
// under a two-column header, whole-row single selection, grid lines, no
// sorting; a text cut off by its column shows whole in the list's own tip.
// The "标题" column starts at the width it is given; the user may drag its
// divider in the header. The "URL" column always takes the rest of the list's
// client width, following every resize of the list and of the title column.
#pragma once

#include <windows.h>

#include <optional>

#include "search/byte_text.h"

namespace jichuan::win32 {

// Creates the list in `parent` with the identifier `id`, drawn in `font`, its
// title column `title_column_width` pixels wide. It is placed later.
HWND CreateResultList(HWND parent, int id, HFONT font, int title_column_width);

void RemoveAllResultRows(HWND list);

// Appends one row at the end, its title shown on one line (OneLineTitle),
// its URL as it stands. Throws OutOfMemoryFailure when the list cannot
// take it.
void AppendResultRow(HWND list, const ByteText& title, const ByteText& url);

// The URL of the first selected row in list order, if a row is selected.
std::optional<ByteText> SelectedUrl(HWND list);

// Gives the URL column the rest of the list's client width now.
void SizeUrlColumn(HWND list);

}  // namespace jichuan::win32
