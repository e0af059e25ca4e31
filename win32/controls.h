// The form's plain controls on the Win32 API: the window classes of the form
// and its panels, and child controls made, placed and read. Texts are GBK
// byte text here and UTF-16 to the system (win32/wide_text.h).
#pragma once

#include <windows.h>

#include <string>

#include "desktop/form_layout.h"
#include "search/byte_text.h"

namespace jichuan::win32 {

// The form's window class. Its windows start with the default procedure; the
// form puts its own in once the window knows its form.
inline constexpr wchar_t kFormClass[] = L"TForm1";

// Registers the form's and the panels' window classes and readies the common
// controls (the list view among them). Only the first call does anything.
void RegisterFormClasses(HINSTANCE instance);

// A visible child control of `window_class` in `parent` with the identifier
// `id`, at the parent's top-left corner with no size until it is placed.
HWND CreateChild(const wchar_t* window_class, const ByteText& text, DWORD style,
                 DWORD extended_style, HWND parent, int id);

// A plain panel: button-face background, a raised single bevel, no caption.
// What its controls report (commands, notifications, colour requests) goes
// on to `parent`.
HWND CreatePanel(HWND parent, int id);

// A static label showing `text` (no "&" prefixes) in `font`, sized to the text,
// its top-left corner at (`left`, `top`) in `parent`. It reports clicks to its
// parent (SS_NOTIFY).
HWND CreateTextLabel(HWND parent, int left, int top, const ByteText& text, HFONT font, int id);

void SetControlFont(HWND control, HFONT font);

// Moves and sizes `control` to `place` within its parent's client area.
void MoveControl(HWND control, const Rect& place);

// Where `control` stands within its parent's client area.
Rect PlaceOf(HWND control);

// The control's whole window text, as GBK byte text (GbkText).
ByteText TextOf(HWND control);
// The same text as the system holds it, before any character is narrowed to GBK.
std::wstring WideTextOf(HWND control);

}  // namespace jichuan::win32
