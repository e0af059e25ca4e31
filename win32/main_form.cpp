/*
 * Runs the main window: builds its controls from design measures, scales them to the screen's text
 * height, and turns window messages into a search, an opened address or a new layout. The
 * constructor makes the window, the fonts and the controls and then places them, in that order,
 * since each step uses the ones before. Messages pass from FormProcedure to Handle, which hands
 * them to the command, notification, activation and layout methods. The layout methods share the
 * text height and the fonts, which a DPI change renews before anything is placed again.
 */
#include "win32/main_form.h"

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>

#include "desktop/failure_guard.h"
#include "desktop/keyword_check.h"
#include "desktop/layout_rules.h"
#include "desktop/maker_contact.h"
#include "search/failure.h"
#include "win32/application.h"
#include "win32/controls.h"
#include "win32/input_method.h"
#include "win32/link_label.h"
#include "win32/painting_wait.h"
#include "win32/result_list.h"
#include "win32/screen_dpi.h"
#include "win32/shell_opener.h"
#include "win32/wide_text.h"
#include "win32/window_fonts.h"

namespace jichuan::win32 {
namespace {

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

}  // namespace

MainForm::MainForm(ByteText address_prefix, FetchPageFunction fetch_page)
    : address_prefix_(std::move(address_prefix)), fetch_page_(std::move(fetch_page)) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  RegisterFormClasses(instance);
  const Rect outer = kWindowOuterBounds;
  window_ =
      CreateWindowExW(WS_EX_CONTROLPARENT, kFormClass, WideText(WindowCaption()).c_str(),
                      WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, outer.left, outer.top, outer.width,
                      outer.height, ApplicationWindow(), nullptr, instance, nullptr);
  if (window_ == nullptr) throw Failure("Error creating window");
  // The pointer goes in before the procedure that reads it, so FormProcedure finds its form from
  // the first message on.
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FormProcedure));
  // Again, now that the size limits of a small screen are lifted.
  MoveWindow(window_, outer.left, outer.top, outer.width, outer.height, FALSE);
  // The controls below take their fonts and scaled measures from what this sets.
  CreateFonts(DpiOf(window_));
  SetControlFont(window_, window_font_);
  CreateTopPanel();
  lvResult = CreateResultList(window_, kResultListId, list_font_, Scaled(kTitleColumnWidth));
  CreateBottomPanel();
  PlaceControls();
  FitOuterSize();
  // HandleActivate gives it the focus when the window is first activated.
  focus_ = ledKeyword;  // the first control in tab order
}

// The window may be gone already, closed by the user. If not, clearing the pointer first sends the
// messages of its destruction to the default procedure, so none reaches this form and WM_DESTROY
// posts no quit message. The fonts go last, when no control uses them any more.
MainForm::~MainForm() {
  if (IsWindow(window_)) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
  DeleteFonts(Fonts());
}

void MainForm::Show(int show_command) {
  switch (show_command) {
    case SW_SHOWMAXIMIZED:
      ShowWindow(window_, SW_SHOWMAXIMIZED);
      break;
    case SW_SHOWMINNOACTIVE:
      // Minimised the way the minimise box does it: to the taskbar button.
      ShowWindow(window_, SW_SHOWNOACTIVATE);
      // The form has to be visible before this: minimising the application window hides and
      // remembers only visible owned windows, and just those come back when it is restored.
      ShowWindow(ApplicationWindow(), SW_SHOWMINNOACTIVE);
      break;
    default:
      ShowWindow(window_, SW_SHOWNORMAL);
  }
  UpdateWindow(window_);
}

// Goes by the current text height, so a scaled measure is out of date after a DPI change and has
// to be worked out again.
int MainForm::Scaled(int designed) const { return ScaleToTextHeight(designed, text_height_); }

Rect MainForm::Scaled(const Rect& designed) const {
  return ScaleToTextHeight(designed, text_height_);
}

// Overwrites the font handles without deleting the old ones; a caller that already has fonts must
// save them first and delete them afterwards, as ChangeDpi does.
void MainForm::CreateFonts(int dpi) {
  // The window font at 8 points on this screen tells how the layout scales.
  DesignedFont probe = kWindowFont;
  probe.height = MulDiv(kWindowFont.height, dpi, kDesignDpi);
  const HFONT probe_font = CreateFormFont(probe, kDesignTextHeight);
  text_height_ = TextHeightOf(probe_font);
  DeleteObject(probe_font);
  // Keeps the height above zero when measuring fails, as ChangeDpi later divides by it.
  if (text_height_ <= 0) text_height_ = kDesignTextHeight;
  window_font_ = CreateFormFont(kWindowFont, text_height_);
  list_font_ = CreateFormFont(kResultListFont, text_height_);
  support_font_ = CreateFormFont(kSupportLineFont, text_height_);
  link_font_ = CreateFormFont(kMakerLinkFont, text_height_);
}

std::array<HFONT, 4> MainForm::Fonts() const {
  return {window_font_, list_font_, support_font_, link_font_};
}

void MainForm::DeleteFonts(const std::array<HFONT, 4>& fonts) {
  for (HFONT font : fonts) DeleteObject(font);
}

// The old fonts are deleted only after each control has its new one, because WM_SETFONT doesn't
// hand the font over and a control goes on drawing with the handle it was given.
void MainForm::ChangeDpi(int dpi, const RECT& suggested) {
  const std::array<HFONT, 4> old_fonts = Fonts();
  const int old_text_height = text_height_;
  CreateFonts(dpi);
  for (HWND control : {window_, Panel1, ledKeywordLabel, ledKeyword, Button1, Panel2}) {
    SetControlFont(control, window_font_);
  }
  SetControlFont(lvResult, list_font_);
  SetControlFont(Label1, support_font_);
  SetControlFont(Label3, support_font_);
  SetControlFont(Label2, link_font_);
  DeleteFonts(old_fonts);
  // The title column keeps the width the user gave it, at the new scale.
  const auto title_width = static_cast<int>(SendMessageW(lvResult, LVM_GETCOLUMNWIDTH, 0, 0));
  // Scaled by new over old text height: a column 200 wide at height 16 becomes 250 at height 20.
  SendMessageW(lvResult, LVM_SETCOLUMNWIDTH, 0,
               MAKELPARAM(MulDiv(title_width, text_height_, old_text_height), 0));
  SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  // The WM_SIZE from the resize above lays out just the panels and the list, and comes only if the
  // size changed; the controls on the panels need new places either way.
  PlaceControls();
  FitOuterSize();
}

void MainForm::CreateTopPanel() {
  Panel1 = CreatePanel(window_, kPanel1Id);
  ledKeywordLabel = CreateChild(L"STATIC", KeywordLabelCaption(), SS_LEFT | SS_NOPREFIX, 0, Panel1,
                                kKeywordLabelId);
  // Made before the button, so that Tab comes to it first.
  ledKeyword = CreateChild(L"EDIT", ByteText(), WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE,
                           Panel1, kKeywordId);
  SendMessageW(ledKeyword, EM_SETLIMITTEXT, 0, 0);  // no length limit of its own
  Button1 = CreateChild(L"BUTTON", FetchButtonCaption(), WS_TABSTOP | BS_PUSHBUTTON, 0, Panel1,
                        kButton1Id);
  for (HWND control : {Panel1, ledKeywordLabel, ledKeyword, Button1})
    SetControlFont(control, window_font_);
}

// Measures from where the keyword box really stands, so the box must be moved first, as
// PlaceControls does.
void MainForm::PlaceKeywordLabel() {
  const SIZE size = TextExtentOf(window_font_, KeywordLabelCaption());
  MoveControl(ledKeywordLabel, PlaceLabelLeftOf(PlaceOf(ledKeyword), size.cx, size.cy,
                                                Scaled(kKeywordLabelSpacing)));
}

void MainForm::CreateBottomPanel() {
  Panel2 = CreatePanel(window_, kPanel2Id);
  SetControlFont(Panel2, window_font_);
  const Rect support = Scaled(kSupportLinePlace);
  const Rect link = Scaled(kMakerLinkPlace);
  const Rect contact = Scaled(kContactLinePlace);
  Label1 = CreateTextLabel(Panel2, support.left, support.top, SupportLineCaption(), support_font_,
                           kLabel1Id);
  // The label's function holds this form. That holds good because the destructor destroys the
  // window, and the label with it, before the form is gone.
  Label2 = CreateLinkLabel(Panel2, link.left, link.top, MakerHost(), link_font_, kLabel2Id,
                           [this] { RunHandlerGuarded([this] { Label2Click(); }, ShowErrorText); });
  Label3 = CreateTextLabel(Panel2, contact.left, contact.top, ContactLineCaption(), support_font_,
                           kLabel3Id);
}

void MainForm::PlaceControls() {
  MoveControl(ledKeyword, Scaled(kKeywordBoxPlace));
  MoveControl(Button1, Scaled(kFetchButtonPlace));
  PlaceKeywordLabel();
  // Takes only the corner from the design place; the size is measured again from the text, as it
  // changes with the font.
  const auto place_label = [](HWND label, const Rect& designed, HFONT font, const ByteText& text) {
    const SIZE size = TextExtentOf(font, text);
    MoveControl(label, {designed.left, designed.top, size.cx, size.cy});
  };
  place_label(Label1, Scaled(kSupportLinePlace), support_font_, SupportLineCaption());
  place_label(Label2, Scaled(kMakerLinkPlace), link_font_, MakerHost());
  place_label(Label3, Scaled(kContactLinePlace), support_font_, ContactLineCaption());
  PlaceChildren();
}

// The panels take their scaled design heights and the whole client area is shared out anew, so it
// can run on any resize. The URL column is sized last, once the list has its new place.
void MainForm::PlaceChildren() {
  RECT client;
  GetClientRect(window_, &client);
  const AlignedPlaces places = PlaceAlignedChildren(
      client.right, client.bottom, Scaled(kTopPanelPlace.height), Scaled(kBottomPanelPlace.height));
  MoveControl(Panel1, places.top_panel);
  MoveControl(lvResult, places.result_list);
  MoveControl(Panel2, places.bottom_panel);
  SizeUrlColumn(lvResult);
}

// The width reaches to the right edge of the control that ends furthest right: one at 200 that is
// 150 wide needs 350. The height counts the two panels only, so the list may shrink to nothing.
SIZE MainForm::NeededClientSize() const {
  LONG width = 0;
  for (HWND control : {ledKeywordLabel, ledKeyword, Button1, Label1, Label2, Label3}) {
    const Rect place = PlaceOf(control);  // the panels stand at the client's left edge
    width = std::max<LONG>(width, place.left + place.width);
  }
  return {width, Scaled(kTopPanelPlace.height) + Scaled(kBottomPanelPlace.height)};
}

// Never narrower or lower than the unscaled design, even when the text height scales it down.
// Callers here use only the width and height; the position is scaled along with them and means
// nothing.
Rect MainForm::OuterBounds() const {
  Rect outer = Scaled(kWindowOuterBounds);
  outer.width = std::max(outer.width, kWindowOuterBounds.width);
  outer.height = std::max(outer.height, kWindowOuterBounds.height);
  return outer;
}

// Widens or heightens the window when its controls don't fit, and never shrinks it. It reads the
// controls' actual places, so they must be placed before it runs. A maximised window keeps its
// size.
void MainForm::FitOuterSize() {
  RECT client;
  GetClientRect(window_, &client);
  const SIZE needed = NeededClientSize();
  if ((client.right >= needed.cx && client.bottom >= needed.cy) || IsZoomed(window_)) return;
  RECT outer;
  GetWindowRect(window_, &outer);
  const Rect wanted = OuterBounds();
  // Each side is taken by itself: 700 by 300 with 600 by 400 wanted becomes 700 by 400.
  SetWindowPos(window_, nullptr, 0, 0, std::max<int>(outer.right - outer.left, wanted.width),
               std::max<int>(outer.bottom - outer.top, wanted.height),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

ByteText MainForm::ReadKeyword() { return TextOf(ledKeyword); }

void MainForm::RemoveAllRows() { RemoveAllResultRows(lvResult); }

void MainForm::AppendRow(const ByteText& title, const ByteText& url) {
  AppendResultRow(lvResult, title, url);
}

void MainForm::Button1Click() {
  // The check gets the text as the system holds it, because ReadKeyword's GBK text no longer shows
  // which characters were lost in narrowing. On Windows wchar_t is 16 bits wide, so the copy to
  // char16_t keeps each unit as it is.
  const std::wstring box_text = WideTextOf(ledKeyword);
  CheckKeywordSendable(std::u16string(box_text.begin(), box_text.end()));
  RunSearch(
      *this,
      [this](const ByteText& address) {
        return RunWhileWindowsPaint(window_, [&] { return fetch_page_(address); });
      },
      address_prefix_);
}

void MainForm::lvResultDblClick() {
  // With no URL from the selection, a double-click does nothing.
  if (const std::optional<ByteText> url = SelectedUrl(lvResult)) OpenWebAddress(*url);
}

void MainForm::Label2Click() { OpenWebAddress(MakerSiteAddress()); }

LRESULT CALLBACK MainForm::FormProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Null once the destructor has cleared it; the default procedure then takes the message.
  auto* form = reinterpret_cast<MainForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (form == nullptr) return DefWindowProcW(window, message, wparam, lparam);
  return form->Handle(message, wparam, lparam);
}

// A case that returns has dealt with the message; one that breaks leaves it to the default
// procedure.
LRESULT MainForm::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SIZE:
      // A minimised window has no client area to share out; restoring it brings another WM_SIZE.
      if (wparam != SIZE_MINIMIZED) PlaceChildren();
      return 0;
    case WM_COMMAND:
      HandleCommand(wparam, lparam);
      return 0;
    case WM_NOTIFY:
      HandleNotify(*reinterpret_cast<NMHDR*>(lparam));
      return 0;
    // Comes from the labels by way of their panels. The text is drawn without a background of its
    // own over the returned brush, which matches the panel. That brush belongs to the system and
    // must not be deleted.
    case WM_CTLCOLORSTATIC: {
      const auto dc = reinterpret_cast<HDC>(wparam);
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc,
                   reinterpret_cast<HWND>(lparam) == Label2
                       ? RGB(kMakerLinkColour.red, kMakerLinkColour.green, kMakerLinkColour.blue)
                       : GetSysColor(COLOR_WINDOWTEXT));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    // The default procedure would put the focus on the form itself, so it isn't called.
    case WM_ACTIVATE:
      HandleActivate(wparam);
      return 0;
    case WM_GETMINMAXINFO: {
      // The designed size holds even where it runs past a small screen.
      auto& limits = *reinterpret_cast<MINMAXINFO*>(lparam);
      limits.ptMaxTrackSize.x = std::max<LONG>(limits.ptMaxTrackSize.x, OuterBounds().width);
      limits.ptMaxTrackSize.y = std::max<LONG>(limits.ptMaxTrackSize.y, OuterBounds().height);
      return 0;
    }
    case WM_DPICHANGED:
      ChangeDpi(HIWORD(wparam), *reinterpret_cast<const RECT*>(lparam));
      return 0;
    // The system uses the low four bits of the command for itself, so they are masked off before
    // comparing.
    case WM_SYSCOMMAND:
      // The taskbar button is the application window's: minimising that one
      // hides this window with it, and restoring it brings this one back.
      if ((wparam & 0xFFF0) != SC_MINIMIZE) break;
      ShowWindow(ApplicationWindow(), SW_MINIMIZE);
      return 0;
    case WM_SETCURSOR:
      // Child windows offer this message to their parents first, so the wait cursor shows over the
      // controls as well; TRUE stops them from setting their own.
      if (!IsWaiting()) break;
      SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)));
      return TRUE;
    case WM_DESTROY:
      // Ends RunMessageLoop, and with it the program's run.
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wparam, lparam);
}

// Saves the focused control when the window loses the activation and gives the focus back when it
// returns, including when the application window hands the activation on.
void MainForm::HandleActivate(WPARAM wparam) {
  if (LOWORD(wparam) == WA_INACTIVE) {
    const HWND focus = GetFocus();
    // Only a control of this form is remembered, so a focus elsewhere doesn't replace the last
    // good one.
    if (focus != nullptr && IsChild(window_, focus)) focus_ = focus;
    return;
  }
  // The high word is nonzero while the window is minimised, when no control should take the focus.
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
  // The input method is switched in for the keyword box only. Leaving the window also takes the
  // focus from the box, so the default layout comes back then too.
  if (id == kKeywordId && code == EN_SETFOCUS) SwitchToInputMethod(KeywordImeName());
  if (id == kKeywordId && code == EN_KILLFOCUS) SwitchToDefaultInputMethod();
}

void MainForm::HandleNotify(NMHDR& header) {
  // The list asks for a cell's contents when it needs them. The header is the first member of the
  // larger structure, so the cast reaches the rest of it, where the answer is written.
  if (header.hwndFrom == lvResult && header.code == LVN_GETDISPINFOW) {
    ShowResultCell(lvResult, reinterpret_cast<NMLVDISPINFOW&>(header));
  }
  if (header.hwndFrom == lvResult && header.code == NM_DBLCLK) {
    RunHandlerGuarded([this] { lvResultDblClick(); }, ShowErrorText);
  }
}

}  // namespace jichuan::win32
