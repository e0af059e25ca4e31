#include "win32/result_list.h"

#include <commctrl.h>

#include <string>
#include <utility>

#include "desktop/form_layout.h"
#include "desktop/layout_rules.h"
#include "desktop/row_display.h"
#include "search/failure.h"
#include "win32/controls.h"

namespace jichuan::win32 {
namespace {

constexpr int kUrlColumn = 1;

ByteText CellText(HWND list, int row, int column) {
  std::string text(256, '\0');
  for (;;) {
    LVITEMA item{};
    item.iSubItem = column;
    item.pszText = text.data();
    item.cchTextMax = static_cast<int>(text.size());
    const auto length = static_cast<size_t>(
        SendMessageA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item)));
    if (length + 1 < text.size()) {
      text.resize(length);
      return ByteText(std::move(text));
    }
    text.resize(text.size() * 2);  // cut off: ask again with more room
  }
}

// Did the header just report a new width of the title column?
bool IsTitleColumnChange(LPARAM lparam) {
  const auto& change = *reinterpret_cast<const NMHEADERA*>(lparam);
  return (change.hdr.code == HDN_ITEMCHANGEDA || change.hdr.code == HDN_ITEMCHANGEDW) &&
         change.iItem == 0;
}

LRESULT CALLBACK ListProcedure(HWND list, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                               DWORD_PTR) {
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
      CreateChild(WC_LISTVIEWA, "",
                  WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER,
                  WS_EX_CLIENTEDGE, parent, id);
  SetControlFont(list, font);
  // A title cut off by its column shows whole in a tip while the pointer is on it.
  const DWORD extended = LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_LABELTIP;
  SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, extended, extended);
  const ByteText captions[] = {TitleColumnCaption(), UrlColumnCaption()};
  for (int index = 0; index < 2; ++index) {
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.pszText = const_cast<char*>(captions[index].CStr());
    column.cx = index == 0 ? title_column_width : 0;
    column.iSubItem = index;
    SendMessageA(list, LVM_INSERTCOLUMNA, index, reinterpret_cast<LPARAM>(&column));
  }
  SetWindowSubclass(list, ListProcedure, 0, 0);
  return list;
}

void RemoveAllResultRows(HWND list) { SendMessageA(list, LVM_DELETEALLITEMS, 0, 0); }

void AppendResultRow(HWND list, const ByteText& title, const ByteText& url) {
  LVITEMA item{};
  item.mask = LVIF_TEXT;
  item.iItem = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  const ByteText shown_title = OneLineTitle(title);
  item.pszText = const_cast<char*>(shown_title.CStr());
  const auto row =
      static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
  if (row < 0) throw OutOfMemoryFailure();
  LVITEMA cell{};
  cell.iSubItem = kUrlColumn;
  cell.pszText = const_cast<char*>(url.CStr());
  SendMessageA(list, LVM_SETITEMTEXTA, row, reinterpret_cast<LPARAM>(&cell));
}

std::optional<ByteText> SelectedUrl(HWND list) {
  const auto row = static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, -1, LVNI_SELECTED));
  if (row < 0) return std::nullopt;
  return CellText(list, row, kUrlColumn);
}

void SizeUrlColumn(HWND list) {
  RECT client;
  GetClientRect(list, &client);
  const ColumnWidth columns[] = {
      {false, static_cast<int>(SendMessageA(list, LVM_GETCOLUMNWIDTH, 0, 0))}, {true, 0}};
  const int width = AutoSizedColumnWidths(client.right, columns)[kUrlColumn];
  if (SendMessageA(list, LVM_GETCOLUMNWIDTH, kUrlColumn, 0) != width) {
    SendMessageA(list, LVM_SETCOLUMNWIDTH, kUrlColumn, MAKELPARAM(width, 0));
  }
}

}  // namespace jichuan::win32
