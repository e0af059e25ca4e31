/*
 * Builds and feeds a two-column report list view whose texts live in a vector beside the control
 * rather than in it. CreateResultList hangs that state on the window's user data and subclasses
 * the list, so the state lasts as long as the window. Appending stores the texts first and then
 * inserts a row of callback cells; ShowResultCell later looks each text up by row index. Control
 * rows and vector entries must therefore keep the same count and order. The subclass also refits
 * the URL column when the list or title column changes width.
 */
#include "win32/result_list.h"

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "desktop/form_layout.h"
#include "desktop/layout_rules.h"
#include "desktop/row_display.h"
#include "search/failure.h"
#include "search/search_run.h"
#include "win32/controls.h"
#include "win32/wide_text.h"

namespace jichuan::win32 {
namespace {

constexpr int kTitleColumn = 0;
constexpr int kUrlColumn = 1;

// The list's rows as they came, in list order: the control itself holds no
// text and asks for each cell as it shows it (ShowResultCell).
struct ResultListState {
  std::vector<ResultRow> rows;
};

// Kept in the list's user data, which the list view leaves to its user.
ResultListState& StateOf(HWND list) {
  return *reinterpret_cast<ResultListState*>(GetWindowLongPtrW(list, GWLP_USERDATA));
}

// Did the header just report a new width of the title column?
bool IsTitleColumnChange(LPARAM lparam) {
  const auto& change = *reinterpret_cast<const NMHEADERW*>(lparam);
  return (change.hdr.code == HDN_ITEMCHANGEDA || change.hdr.code == HDN_ITEMCHANGEDW) &&
         change.iItem == kTitleColumn;
}

LRESULT CALLBACK ListProcedure(HWND list, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                               DWORD_PTR state) {
  // WM_NCDESTROY is the last message a window gets, so no later one can reach the freed rows.
  if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(list, ListProcedure, id);
    delete reinterpret_cast<ResultListState*>(state);
    return DefSubclassProc(list, message, wparam, lparam);
  }
  // The default handling runs first, so SizeUrlColumn measures the new widths. Its own change is
  // to the URL column, which IsTitleColumnChange rejects, so it doesn't trigger itself again.
  const LRESULT result = DefSubclassProc(list, message, wparam, lparam);
  // The list's client width changes with its size and with its scroll bar;
  // the title column's width when the user drags its divider.
  if (message == WM_SIZE || (message == WM_NOTIFY && IsTitleColumnChange(lparam))) {
    SizeUrlColumn(list);
  }
  return result;
}

}  // namespace

HWND CreateResultList(HWND parent, int id, HFONT font, int title_column_width) {
  const HWND list =
      CreateChild(WC_LISTVIEWW, ByteText(),
                  WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER,
                  WS_EX_CLIENTEDGE, parent, id);
  SetControlFont(list, font);
  // A title cut off by its column shows whole in a tip while the pointer is on it.
  const DWORD extended = LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_LABELTIP;
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, extended, extended);
  const std::wstring captions[] = {WideText(TitleColumnCaption()), WideText(UrlColumnCaption())};
  for (int index : {kTitleColumn, kUrlColumn}) {
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.pszText = const_cast<wchar_t*>(captions[index].c_str());
    // The URL column stays at zero width until a resize of the list or title column sizes it.
    column.cx = index == kTitleColumn ? title_column_width : 0;
    column.iSubItem = index;
    SendMessageW(list, LVM_INSERTCOLUMNW, index, reinterpret_cast<LPARAM>(&column));
  }
  auto* state = new ResultListState;
  SetWindowLongPtrW(list, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
  // Once this succeeds, ListProcedure owns the state; on failure nothing else would free it.
  if (!SetWindowSubclass(list, ListProcedure, 0, reinterpret_cast<DWORD_PTR>(state))) {
    delete state;
    DestroyWindow(list);
    throw Failure("Error creating window");
  }
  return list;
}

void RemoveAllResultRows(HWND list) {
  SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
  // Swapping with an empty vector gives the memory back, which clear() need not do.
  std::vector<ResultRow>().swap(StateOf(list).rows);
}

void AppendResultRow(HWND list, const ByteText& title, const ByteText& url) {
  std::vector<ResultRow>& rows = StateOf(list).rows;
  rows.push_back({title, url});
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  // The third row has rows.size() 3 and goes in at index 2, the same index its texts have.
  item.iItem = static_cast<int>(rows.size() - 1);
  item.pszText = LPSTR_TEXTCALLBACKW;
  const auto row =
      static_cast<int>(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  if (row < 0) {
    // Drops the stored texts again, so the vector still matches the control.
    rows.pop_back();
    throw OutOfMemoryFailure();
  }
  // Inserting an item sets only its first column; the URL cell needs its own callback text.
  LVITEMW cell{};
  cell.iSubItem = kUrlColumn;
  cell.pszText = LPSTR_TEXTCALLBACKW;
  SendMessageW(list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&cell));
}

void ShowResultCell(HWND list, NMLVDISPINFOW& request) {
  LVITEMW& item = request.item;
  // A request may ask for something other than text. Room of zero would also make the subtraction
  // below wrap round.
  if ((item.mask & LVIF_TEXT) == 0 || item.pszText == nullptr || item.cchTextMax <= 0) return;
  const std::vector<ResultRow>& rows = StateOf(list).rows;
  item.pszText[0] = L'\0';
  if (item.iItem < 0 || static_cast<size_t>(item.iItem) >= rows.size()) return;
  const ResultRow& row = rows[static_cast<size_t>(item.iItem)];
  const std::wstring text =
      WideText(item.iSubItem == kTitleColumn ? OneLineTitle(row.title) : row.url);
  // One unit is kept for the terminator: room for 260 takes at most 259.
  const size_t length = std::min(text.size(), static_cast<size_t>(item.cchTextMax) - 1);
  text.copy(item.pszText, length);
  item.pszText[length] = L'\0';
}

std::optional<ByteText> SelectedUrl(HWND list) {
  // Starting from -1 includes row 0 in the search; the answer is -1 when nothing is selected.
  const auto row = static_cast<int>(SendMessageW(list, LVM_GETNEXTITEM, -1, LVNI_SELECTED));
  const std::vector<ResultRow>& rows = StateOf(list).rows;
  if (row < 0 || static_cast<size_t>(row) >= rows.size()) return std::nullopt;
  return rows[static_cast<size_t>(row)].url;
}

void SizeUrlColumn(HWND list) {
  RECT client;
  GetClientRect(list, &client);
  const ColumnWidth columns[] = {
      {false, static_cast<int>(SendMessageW(list, LVM_GETCOLUMNWIDTH, kTitleColumn, 0))},
      {true, 0}};
  const int width = AutoSizedColumnWidths(client.right, columns)[kUrlColumn];
  // An unchanged width is not set again, which spares needless header notifications and
  // repainting.
  if (SendMessageW(list, LVM_GETCOLUMNWIDTH, kUrlColumn, 0) != width) {
    SendMessageW(list, LVM_SETCOLUMNWIDTH, kUrlColumn, MAKELPARAM(width, 0));
  }
}

}  // namespace jichuan::win32
