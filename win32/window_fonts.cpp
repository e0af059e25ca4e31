#include "win32/window_fonts.h"

#include <string>

#include "win32/wide_text.h"

namespace jichuan::win32 {
namespace {

int CALLBACK NoteFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;  // one is enough
}

// Measures with the font selected into a screen device context.
template <class Measure>
auto WithScreenFont(HFONT font, Measure measure) {
  const HDC screen = GetDC(nullptr);
  const HGDIOBJ old = SelectObject(screen, font);
  const auto result = measure(screen);
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  return result;
}

}  // namespace

bool IsFontFamilyInstalled(const char* family) {
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  WideText(family).copy(wanted.lfFaceName, LF_FACESIZE - 1);
  bool found = false;
  const HDC screen = GetDC(nullptr);
  EnumFontFamiliesExW(screen, &wanted, NoteFound, reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, screen);
  return found;
}

const char* FamilyDrawnFor(const char* wanted) {
  if (IsFontFamilyInstalled(wanted)) return wanted;
  for (const char* family : kFallbackFamilies.windows) {
    if (IsFontFamilyInstalled(family)) return family;
  }
  return wanted;
}

HFONT CreateFormFont(const DesignedFont& spec, int text_height) {
  return CreateFontW(ScaleToTextHeight(spec.height, text_height), 0, 0, 0, FW_NORMAL, FALSE,
                     spec.underlined ? TRUE : FALSE, FALSE,
                     spec.ansi_charset ? ANSI_CHARSET : DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                     WideText(FamilyDrawnFor(spec.family)).c_str());
}

int TextHeightOf(HFONT font) {
  return WithScreenFont(font, [](HDC screen) {
    TEXTMETRICW metrics{};
    GetTextMetricsW(screen, &metrics);
    return static_cast<int>(metrics.tmHeight);
  });
}

SIZE TextExtentOf(HFONT font, const ByteText& text) {
  return WithScreenFont(font, [&](HDC screen) {
    SIZE size{};
    const std::wstring wide = WideText(text);
    GetTextExtentPoint32W(screen, wide.c_str(), static_cast<int>(wide.size()), &size);
    return size;
  });
}

}  // namespace jichuan::win32
