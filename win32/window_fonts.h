// The window's fonts as GDI fonts.
#pragma once

#include <windows.h>

#include "desktop/layout_rules.h"

namespace jichuan::win32 {

// Is a font family of this name (GBK) installed?
bool IsFontFamilyInstalled(const char* family);

// The family drawn for `spec`: its own when installed and its glyphs hold
// every character of the window's texts (judged on a sample, see the body);
// otherwise the first installed of the Windows fallback families
// (kFallbackFamilies.windows: 微软雅黑, 宋体, ...) whose glyphs do, so the
// captions and titles never show as black bars or empty boxes. Where none
// does: its own when installed, else the first installed fallback, else its
// own again.
const char* FamilyDrawnFor(const DesignedFont& spec);

// A GDI font for `spec` with its height scaled to `text_height`
// (ScaleToTextHeight); the caller deletes it.
HFONT CreateFormFont(const DesignedFont& spec, int text_height);

// The text height, in pixels, of `font` on the screen.
int TextHeightOf(HFONT font);

// The size of `text` (GBK) drawn in `font` on the screen.
SIZE TextExtentOf(HFONT font, const ByteText& text);

}  // namespace jichuan::win32
