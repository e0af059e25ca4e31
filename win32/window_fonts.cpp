#include "win32/window_fonts.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "desktop/form_layout.h"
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

// The titles in the list are page text, not known before a search, so a face
// is judged on a sample: every caption the window shows, then the commonest
// Chinese characters of web text with the full-width punctuation titles
// carry, then the printable ASCII of addresses. A face either comes with the
// common Chinese characters or has none of them (the bitmap "MS Sans Serif"
// has none, yet it is installed on every Windows), so a face with the whole
// sample draws the titles too.
constexpr const wchar_t* kCommonText =
    L"的一是不了在人有我他这个们中来上大为和国地到以说时要就出也得里后自下会可过然生对年"
    L"之多发经行家那其能而所方成同现事样新闻网站百度官方查询地址工具电子手机信息公司服务"
    L"市县区省最专业资料图片视频下载主页首页登录注册搜索报道西昌川霁商情"
    L"，。：；！？、（）《》“”‘’【】…—"
    L" !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
    L"abcdefghijklmnopqrstuvwxyz{|}~";

std::wstring DrawnTextSample() {
  std::wstring sample;
  for (const ByteText& caption :
       {WindowCaption(), KeywordLabelCaption(), FetchButtonCaption(), TitleColumnCaption(),
        UrlColumnCaption(), SupportLineCaption(), ContactLineCaption()}) {
    sample += WideText(caption);
  }
  return sample + kCommonText;
}

HFONT CreateFamilyFont(const DesignedFont& spec, int height, const char* family) {
  return CreateFontW(height, 0, 0, 0, FW_NORMAL, FALSE, spec.underlined ? TRUE : FALSE, FALSE,
                     spec.ansi_charset ? ANSI_CHARSET : DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                     WideText(family).c_str());
}

// Asks the face GDI picks for `spec` in `family`, not the family's name: a
// glyph it lacks is drawn as a black bar or an empty box.
bool DrawsEveryCharacter(const DesignedFont& spec, const char* family, const std::wstring& sample) {
  const HFONT font = CreateFamilyFont(spec, spec.height, family);
  const bool drawn = WithScreenFont(font, [&](HDC screen) {
    std::vector<WORD> glyphs(sample.size());
    const DWORD asked = GetGlyphIndicesW(screen, sample.c_str(), static_cast<int>(sample.size()),
                                         glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS);
    return asked == sample.size() &&
           std::find(glyphs.begin(), glyphs.end(), WORD{0xFFFF}) == glyphs.end();
  });
  DeleteObject(font);
  return drawn;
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

const char* FamilyDrawnFor(const DesignedFont& spec) {
  static const std::wstring sample = DrawnTextSample();
  const bool designed_installed = IsFontFamilyInstalled(spec.family);
  if (designed_installed && DrawsEveryCharacter(spec, spec.family, sample)) return spec.family;
  const char* first_installed = nullptr;
  for (const char* family : kFallbackFamilies.windows) {
    if (!IsFontFamilyInstalled(family)) continue;
    if (DrawsEveryCharacter(spec, family, sample)) return family;
    if (first_installed == nullptr) first_installed = family;
  }
  if (designed_installed || first_installed == nullptr) return spec.family;
  return first_installed;
}

HFONT CreateFormFont(const DesignedFont& spec, int text_height) {
  return CreateFamilyFont(spec, ScaleToTextHeight(spec.height, text_height), FamilyDrawnFor(spec));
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
