/*
 * Turns a text label into a link by subclassing it. A press marks the label and captures the
 * mouse, so the release arrives here even from outside, and only a release inside the label calls
 * the function. The state is allocated for each label and freed with its window.
 */
#include "win32/link_label.h"

#include <commctrl.h>

#include <utility>

#include "win32/controls.h"

namespace jichuan::win32 {
namespace {

struct LinkState {
  std::function<void()> clicked;
  bool pressed = false;
};

LRESULT CALLBACK LinkProcedure(HWND label, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                               DWORD_PTR state_data) {
  auto* state = reinterpret_cast<LinkState*>(state_data);
  switch (message) {
    case WM_LBUTTONDOWN:  // the second press of a double-click comes as WM_LBUTTONDBLCLK
      state->pressed = true;
      SetCapture(label);
      return 0;
    case WM_LBUTTONUP: {
      if (!state->pressed) return 0;
      state->pressed = false;
      ReleaseCapture();
      RECT area;
      GetClientRect(label, &area);
      // Read as signed: with the mouse captured, the release may lie left of or above the label,
      // where x = 0xFFFB means -5, not 65531.
      const POINT point{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
      if (!PtInRect(&area, point)) return 0;
      // A copy: the click may end the label, and its state with it.
      const std::function<void()> clicked = state->clicked;
      clicked();
      return 0;
    }
    // Capture lost to another window cancels the press, so a later release is no click.
    case WM_CAPTURECHANGED:
      state->pressed = false;
      break;
    case WM_NCDESTROY:
      RemoveWindowSubclass(label, LinkProcedure, id);
      delete state;
      return DefSubclassProc(label, message, wparam, lparam);
    default:
      break;
  }
  return DefSubclassProc(label, message, wparam, lparam);
}

}  // namespace

HWND CreateLinkLabel(HWND parent, int left, int top, const ByteText& text, HFONT font, int id,
                     std::function<void()> clicked) {
  const HWND label = CreateTextLabel(parent, left, top, text, font, id);
  auto* state = new LinkState{std::move(clicked)};
  // Without the subclass no WM_NCDESTROY would free the state, so it is freed here.
  if (!SetWindowSubclass(label, LinkProcedure, 0, reinterpret_cast<DWORD_PTR>(state))) delete state;
  return label;
}

}  // namespace jichuan::win32
