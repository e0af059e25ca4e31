#include "win32/main_form.h"

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <utility>

#include "desktop/failure_guard.h"
#include "desktop/layout_rules.h"
#include "desktop/maker_contact.h"
#include "search/failure.h"
#include "win32/application.h"
#include "win32/input_method.h"
#include "win32/painting_wait.h"
#include "win32/shell_opener.h"
#include "win32/window_fonts.h"

namespace jichuan::win32 {
namespace {

constexpr char kFormClass[] = "TForm1";
constexpr char kPanelClass[] = "TPanel";

// Control identifiers, clear of IDOK and IDCANCEL, which the keyboard
// navigation sends for Enter and Escape.
enum ControlId : int {
  kPanel1Id = 100,
  kKeywordId,
  kKeywordLabelId,
  kButton1Id,
  kResultListId,
  kPanel2Id,
  kLabel1Id,
  kLabel2Id,
  kLabel3Id,
};

// A plain panel: button-face background, a raised single bevel, no caption.
// What its controls report goes on to the form.
LRESULT CALLBACK PanelProcedure(HWND panel, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
      return SendMessageA(GetParent(panel), message, wparam, lparam);
    case WM_PAINT: {
      PAINTSTRUCT paint;
      const HDC dc = BeginPaint(panel, &paint);
      RECT edge;
      GetClientRect(panel, &edge);
      DrawEdge(dc, &edge, BDR_RAISEDINNER, BF_RECT);
      EndPaint(panel, &paint);
      return 0;
    }
    default:
      return DefWindowProcA(panel, message, wparam, lparam);
  }
}

void RegisterClasses(HINSTANCE instance) {
  static const bool registered = [instance] {
    WNDCLASSA form{};
    form.style = CS_HREDRAW | CS_VREDRAW;
    form.lpfnWndProc = DefWindowProcA;  // replaced per window once it knows its form
    form.hInstance = instance;
    form.hIcon = LoadIconA(instance, "MAINICON");
    form.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    form.lpszClassName = kFormClass;
    RegisterClassA(&form);
    WNDCLASSA panel = form;
    panel.lpfnWndProc = PanelProcedure;
    panel.hIcon = nullptr;
    panel.lpszClassName = kPanelClass;
    RegisterClassA(&panel);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    return true;
  }();
  (void)registered;
}

HWND Child(const char* window_class, const char* text, DWORD style, DWORD extended_style,
           HWND parent, int id) {
  return CreateWindowExA(extended_style, window_class, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0,
                         0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         GetModuleHandleA(nullptr), nullptr);
}

void SetFont(HWND control, HFONT font) {
  SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

void MoveTo(HWND control, const Rect& place) {
  MoveWindow(control, place.left, place.top, place.width, place.height, TRUE);
}

Rect PlaceOf(HWND control) {
  RECT rect;
  GetWindowRect(control, &rect);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

ByteText TextOf(HWND control) {
  std::string text(static_cast<size_t>(GetWindowTextLengthA(control)) + 1, '\0');
  text.resize(
      static_cast<size_t>(GetWindowTextA(control, text.data(), static_cast<int>(text.size()))));
  return ByteText(std::move(text));
}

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

}  // namespace

MainForm::MainForm(ByteText address_prefix, FetchPageFunction fetch_page)
    : address_prefix_(std::move(address_prefix)), fetch_page_(std::move(fetch_page)) {
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  RegisterClasses(instance);
  const Rect outer = kWindowOuterBounds;
  window_ =
      CreateWindowExA(WS_EX_CONTROLPARENT, kFormClass, WindowCaption().CStr(),
                      WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, outer.left, outer.top, outer.width,
                      outer.height, ApplicationWindow(), nullptr, instance, nullptr);
  if (window_ == nullptr) throw Failure("Error creating window");
  SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrA(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FormProcedure));
  // Again, now that the size limits of a small screen are lifted.
  MoveWindow(window_, outer.left, outer.top, outer.width, outer.height, FALSE);
  CreateFonts();
  SetFont(window_, window_font_);
  CreateTopPanel();
  CreateResultList();
  CreateBottomPanel();
  PlaceChildren();
  focus_ = ledKeyword;  // the first control in tab order
}

MainForm::~MainForm() {
  if (IsWindow(window_)) {
    SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
  for (HFONT font : {window_font_, list_font_, support_font_, link_font_}) DeleteObject(font);
}

void MainForm::Show(int show_command) {
  switch (show_command) {
    case SW_SHOWMAXIMIZED:
      ShowWindow(window_, SW_SHOWMAXIMIZED);
      break;
    case SW_SHOWMINNOACTIVE:
      // Minimised the way the minimise box does it: to the taskbar button.
      ShowWindow(window_, SW_SHOWNOACTIVATE);
      ShowWindow(ApplicationWindow(), SW_SHOWMINNOACTIVE);
      break;
    default:
      ShowWindow(window_, SW_SHOWNORMAL);
  }
  UpdateWindow(window_);
}

int MainForm::Scaled(int designed) const { return ScaleToTextHeight(designed, text_height_); }

void MainForm::CreateFonts() {
  // The window font at 8 points on this screen tells how the layout scales.
  const HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  const int designed_dpi = 96;
  DesignedFont probe = kWindowFont;
  probe.height = MulDiv(kWindowFont.height, dpi, designed_dpi);
  const HFONT probe_font = CreateFormFont(probe, kDesignTextHeight);
  text_height_ = TextHeightOf(probe_font);
  DeleteObject(probe_font);
  if (text_height_ <= 0) text_height_ = kDesignTextHeight;
  window_font_ = CreateFormFont(kWindowFont, text_height_);
  list_font_ = CreateFormFont(kResultListFont, text_height_);
  support_font_ = CreateFormFont(kSupportLineFont, text_height_);
  link_font_ = CreateFormFont(kMakerLinkFont, text_height_);
}

void MainForm::CreateTopPanel() {
  Panel1 = Child(kPanelClass, "", WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT, window_, kPanel1Id);
  ledKeywordLabel = Child("STATIC", KeywordLabelCaption().CStr(), SS_LEFT | SS_NOPREFIX, 0, Panel1,
                          kKeywordLabelId);
  ledKeyword = Child("EDIT", "", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, Panel1, kKeywordId);
  SendMessageA(ledKeyword, EM_SETLIMITTEXT, 0, 0);  // no length limit of its own
  Button1 = Child("BUTTON", FetchButtonCaption().CStr(), WS_TABSTOP | BS_PUSHBUTTON, 0, Panel1,
                  kButton1Id);
  for (HWND control : {Panel1, ledKeywordLabel, ledKeyword, Button1})
    SetFont(control, window_font_);
  MoveTo(ledKeyword, ScaleToTextHeight(kKeywordBoxPlace.bounds, text_height_));
  MoveTo(Button1, ScaleToTextHeight(kFetchButtonPlace.bounds, text_height_));
  PlaceKeywordLabel();
}

void MainForm::PlaceKeywordLabel() {
  const SIZE size = TextExtentOf(window_font_, KeywordLabelCaption());
  MoveTo(ledKeywordLabel,
         PlaceLabelLeftOf(PlaceOf(ledKeyword), size.cx, size.cy, Scaled(kKeywordLabelSpacing)));
}

void MainForm::CreateResultList() {
  lvResult = Child(WC_LISTVIEWA, "",
                   WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOSORTHEADER,
                   WS_EX_CLIENTEDGE, window_, kResultListId);
  SetFont(lvResult, list_font_);
  SendMessageA(lvResult, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT,
               LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  const ByteText captions[] = {TitleColumnCaption(), UrlColumnCaption()};
  for (int index = 0; index < 2; ++index) {
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.pszText = const_cast<char*>(captions[index].CStr());
    column.cx = index == 0 ? Scaled(kTitleColumnWidth) : 0;
    column.iSubItem = index;
    SendMessageA(lvResult, LVM_INSERTCOLUMNA, index, reinterpret_cast<LPARAM>(&column));
  }
  SetWindowSubclass(lvResult, ListProcedure, 0, reinterpret_cast<DWORD_PTR>(this));
}

HWND MainForm::CreateLabel(HWND parent, const ControlPlace& place, const ByteText& text, HFONT font,
                           int id) {
  const HWND label = Child("STATIC", text.CStr(), SS_LEFT | SS_NOPREFIX | SS_NOTIFY, 0, parent, id);
  SetFont(label, font);
  const SIZE size = TextExtentOf(font, text);  // sized to its text
  const Rect bounds = ScaleToTextHeight(place.bounds, text_height_);
  MoveTo(label, {bounds.left, bounds.top, size.cx, size.cy});
  return label;
}

void MainForm::CreateBottomPanel() {
  Panel2 = Child(kPanelClass, "", WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT, window_, kPanel2Id);
  SetFont(Panel2, window_font_);
  Label1 = CreateLabel(Panel2, kSupportLinePlace, SupportLineCaption(), support_font_, kLabel1Id);
  Label2 = CreateLabel(Panel2, kMakerLinkPlace, MakerHost(), link_font_, kLabel2Id);
  Label3 = CreateLabel(Panel2, kContactLinePlace, ContactLineCaption(), support_font_, kLabel3Id);
  SetWindowSubclass(Label2, LinkProcedure, 0, reinterpret_cast<DWORD_PTR>(this));
}

void MainForm::PlaceChildren() {
  RECT client;
  GetClientRect(window_, &client);
  const AlignedPlaces places =
      PlaceAlignedChildren(client.right, client.bottom, Scaled(kTopPanelPlace.bounds.height),
                           Scaled(kBottomPanelPlace.bounds.height));
  MoveTo(Panel1, places.top_panel);
  MoveTo(lvResult, places.result_list);
  MoveTo(Panel2, places.bottom_panel);
  SizeUrlColumn();
}

void MainForm::SizeUrlColumn() {
  RECT client;
  GetClientRect(lvResult, &client);
  const ColumnWidth columns[] = {
      {false, static_cast<int>(SendMessageA(lvResult, LVM_GETCOLUMNWIDTH, 0, 0))}, {true, 0}};
  const int width = AutoSizedColumnWidths(client.right, columns)[1];
  if (SendMessageA(lvResult, LVM_GETCOLUMNWIDTH, 1, 0) != width) {
    SendMessageA(lvResult, LVM_SETCOLUMNWIDTH, 1, MAKELPARAM(width, 0));
  }
}

ByteText MainForm::ReadKeyword() { return TextOf(ledKeyword); }

void MainForm::RemoveAllRows() { SendMessageA(lvResult, LVM_DELETEALLITEMS, 0, 0); }

void MainForm::AppendRow(const ByteText& title, const ByteText& url) {
  LVITEMA item{};
  item.mask = LVIF_TEXT;
  item.iItem = static_cast<int>(SendMessageA(lvResult, LVM_GETITEMCOUNT, 0, 0));
  item.pszText = const_cast<char*>(title.CStr());
  const auto row =
      static_cast<int>(SendMessageA(lvResult, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
  if (row < 0) throw OutOfMemoryFailure();
  LVITEMA cell{};
  cell.iSubItem = 1;
  cell.pszText = const_cast<char*>(url.CStr());
  SendMessageA(lvResult, LVM_SETITEMTEXTA, row, reinterpret_cast<LPARAM>(&cell));
}

void MainForm::Button1Click() {
  RunSearch(
      *this,
      [this](const ByteText& address) {
        return RunWhileWindowsPaint(window_, [&] { return fetch_page_(address); });
      },
      address_prefix_);
}

void MainForm::lvResultDblClick() {
  const auto row = static_cast<int>(SendMessageA(lvResult, LVM_GETNEXTITEM, -1, LVNI_SELECTED));
  if (row < 0) return;
  OpenWebAddress(CellText(lvResult, row, 1));
}

void MainForm::Label2Click() { OpenWebAddress(MakerSiteAddress()); }

LRESULT CALLBACK MainForm::FormProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* form = reinterpret_cast<MainForm*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (form == nullptr) return DefWindowProcA(window, message, wparam, lparam);
  return form->Handle(message, wparam, lparam);
}

LRESULT MainForm::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SIZE:
      if (wparam != SIZE_MINIMIZED) PlaceChildren();
      return 0;
    case WM_COMMAND:
      HandleCommand(wparam, lparam);
      return 0;
    case WM_NOTIFY:
      HandleNotify(*reinterpret_cast<const NMHDR*>(lparam));
      return 0;
    case WM_CTLCOLORSTATIC: {
      const auto dc = reinterpret_cast<HDC>(wparam);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc,
                   reinterpret_cast<HWND>(lparam) == Label2
                       ? RGB(kMakerLinkColour.red, kMakerLinkColour.green, kMakerLinkColour.blue)
                       : GetSysColor(COLOR_WINDOWTEXT));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_ACTIVATE:
      HandleActivate(wparam);
      return 0;
    case WM_GETMINMAXINFO: {
      // The designed size holds even where it runs past a small screen.
      auto& limits = *reinterpret_cast<MINMAXINFO*>(lparam);
      limits.ptMaxTrackSize.x = std::max<LONG>(limits.ptMaxTrackSize.x, kWindowOuterBounds.width);
      limits.ptMaxTrackSize.y = std::max<LONG>(limits.ptMaxTrackSize.y, kWindowOuterBounds.height);
      return 0;
    }
    case WM_SYSCOMMAND:
      // The taskbar button is the application window's: minimising that one
      // hides this window with it, and restoring it brings this one back.
      if ((wparam & 0xFFF0) != SC_MINIMIZE) break;
      ShowWindow(ApplicationWindow(), SW_MINIMIZE);
      return 0;
    case WM_SETCURSOR:
      if (!IsWaiting()) break;
      SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)));
      return TRUE;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcA(window_, message, wparam, lparam);
}

void MainForm::HandleActivate(WPARAM wparam) {
  if (LOWORD(wparam) == WA_INACTIVE) {
    const HWND focus = GetFocus();
    if (focus != nullptr && IsChild(window_, focus)) focus_ = focus;
    return;
  }
  if (HIWORD(wparam) == 0 && focus_ != nullptr && IsWindow(focus_)) SetFocus(focus_);
}

void MainForm::HandleCommand(WPARAM wparam, LPARAM lparam) {
  const int id = LOWORD(wparam);
  const int code = HIWORD(wparam);
  // Enter reaches a form without a default button as IDOK; it presses the
  // fetch button only while that has the focus.
  const bool pressed =
      (id == kButton1Id && code == BN_CLICKED) ||
      (id == IDOK && reinterpret_cast<HWND>(lparam) == nullptr && GetFocus() == Button1);
  if (pressed) RunHandlerGuarded([this] { Button1Click(); }, ShowErrorText);
  if (id == kKeywordId && code == EN_SETFOCUS) SwitchToInputMethod(KeywordImeName());
  if (id == kKeywordId && code == EN_KILLFOCUS) SwitchToDefaultInputMethod();
}

void MainForm::HandleNotify(const NMHDR& header) {
  if (header.hwndFrom == lvResult && header.code == NM_DBLCLK) {
    RunHandlerGuarded([this] { lvResultDblClick(); }, ShowErrorText);
  }
}

LRESULT CALLBACK MainForm::ListProcedure(HWND list, UINT message, WPARAM wparam, LPARAM lparam,
                                         UINT_PTR, DWORD_PTR form) {
  const LRESULT result = DefSubclassProc(list, message, wparam, lparam);
  // The list's client width changes with its size and with its scroll bar;
  // the title column's width when the user drags its divider.
  if (message == WM_SIZE || (message == WM_NOTIFY && IsTitleColumnChange(lparam))) {
    reinterpret_cast<MainForm*>(form)->SizeUrlColumn();
  }
  return result;
}

LRESULT CALLBACK MainForm::LinkProcedure(HWND label, UINT message, WPARAM wparam, LPARAM lparam,
                                         UINT_PTR, DWORD_PTR form_data) {
  auto* form = reinterpret_cast<MainForm*>(form_data);
  switch (message) {
    case WM_LBUTTONDOWN:  // the second press of a double-click comes as WM_LBUTTONDBLCLK
      form->link_pressed_ = true;
      SetCapture(label);
      return 0;
    case WM_LBUTTONUP: {
      if (!form->link_pressed_) return 0;
      form->link_pressed_ = false;
      ReleaseCapture();
      RECT area;
      GetClientRect(label, &area);
      const POINT point{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
      if (PtInRect(&area, point)) RunHandlerGuarded([form] { form->Label2Click(); }, ShowErrorText);
      return 0;
    }
    case WM_CAPTURECHANGED:
      form->link_pressed_ = false;
      break;
    default:
      break;
  }
  return DefSubclassProc(label, message, wparam, lparam);
}

}  // namespace jichuan::win32
