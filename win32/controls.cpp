/*
 * Registers the form's window classes and makes, moves and reads its plain child controls. A
 * control on a panel reports to that panel, whose procedure sends the report on to the form, so
 * the form handles it as if it were its own child. CreateChild makes the panels and labels with no
 * size, and MoveControl gives them one. PlaceOf and MoveControl both count from the parent's
 * client area, so a place read by one can be handed to the other.
 */
#include "win32/controls.h"

#include <commctrl.h>

#include <string>
#include <utility>

#include "win32/wide_text.h"
#include "win32/window_fonts.h"

namespace jichuan::win32 {
namespace {

constexpr wchar_t kPanelClass[] = L"TPanel";

// The forwarded result matters too: for a colour request it is the background brush the control
// paints with.
LRESULT CALLBACK PanelProcedure(HWND panel, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
      return SendMessageW(GetParent(panel), message, wparam, lparam);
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
      return DefWindowProcW(panel, message, wparam, lparam);
  }
}

}  // namespace

void RegisterFormClasses(HINSTANCE instance) {
  // The static's initialiser runs on the first call alone, so a later call with another instance
  // registers nothing.
  static const bool registered = [instance] {
    WNDCLASSW form{};
    form.style = CS_HREDRAW | CS_VREDRAW;
    form.lpfnWndProc = DefWindowProcW;  // replaced per window once it knows its form
    form.hInstance = instance;
    form.hIcon = LoadIconW(instance, L"MAINICON");
    form.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    // A system colour stands in for a brush as its index plus one, which keeps colour 0 apart from
    // a null brush.
    form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    form.lpszClassName = kFormClass;
    RegisterClassW(&form);
    WNDCLASSW panel = form;
    panel.lpfnWndProc = PanelProcedure;
    panel.hIcon = nullptr;
    panel.lpszClassName = kPanelClass;
    RegisterClassW(&panel);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    return true;
  }();
  (void)registered;
}

HWND CreateChild(const wchar_t* window_class, const ByteText& text, DWORD style,
                 DWORD extended_style, HWND parent, int id) {
  return CreateWindowExW(extended_style, window_class, WideText(text).c_str(),
                         WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                         GetModuleHandleW(nullptr), nullptr);
}

HWND CreatePanel(HWND parent, int id) {
  // WS_EX_CONTROLPARENT lets Tab reach the controls inside the panel.
  return CreateChild(kPanelClass, ByteText(), WS_CLIPSIBLINGS, WS_EX_CONTROLPARENT, parent, id);
}

HWND CreateTextLabel(HWND parent, int left, int top, const ByteText& text, HFONT font, int id) {
  // Without SS_NOTIFY a static control lets the mouse through to its parent, and a link label
  // would get no presses.
  const HWND label = CreateChild(L"STATIC", text, SS_LEFT | SS_NOPREFIX | SS_NOTIFY, 0, parent, id);
  SetControlFont(label, font);
  const SIZE size = TextExtentOf(font, text);
  MoveControl(label, {left, top, size.cx, size.cy});
  return label;
}

void SetControlFont(HWND control, HFONT font) {
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

void MoveControl(HWND control, const Rect& place) {
  MoveWindow(control, place.left, place.top, place.width, place.height, TRUE);
}

Rect PlaceOf(HWND control) {
  RECT rect;
  GetWindowRect(control, &rect);
  // The rectangle is mapped as two corner points from the screen. With the parent's client corner
  // at (100, 200), a control at (110, 220) to (160, 240) gives left 10, top 20, width 50, height
  // 20.
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
  return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

ByteText TextOf(HWND control) { return GbkText(WideTextOf(control)); }

std::wstring WideTextOf(HWND control) {
  // One character more than the length, for the terminating null; the resize then cuts to what was
  // copied. "abc" takes a buffer of 4 and ends with 3.
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return text;
}

}  // namespace jichuan::win32
