// What the window draws, on a system with the fonts Windows brings, the bitmap
// "MS Sans Serif" among them (Wine's own sserife.fon, from Debian's
// fonts-wine): every text it shows has its glyphs in the font it is drawn
// with, asked of the control's own font. A glyph the font lacks is drawn as a
// black bar. Run under code page 936, and whole under 1252
// (window_fonts_test_code_page_1252).
#include "win32/window_fonts.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "search/code_page.h"
#include "win32/application.h"
#include "win32/main_form.h"
#include "win32/wide_text.h"

namespace jichuan::win32 {
namespace {

// wchar_t has 16 bits on Windows, so the same units can be viewed as char16_t without a copy.
std::string Utf8Of(const std::wstring& text) {
  return Utf16ToUtf8(
      std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

// The characters of `text` that `font` has no glyph for, as "U+XXXX ...".
std::string MissingGlyphs(HFONT font, const std::wstring& text) {
  // Asks GDI for one glyph index for each UTF-16 unit. The font is selected into the screen's
  // device context only for the question, and the old one is put back before the context is
  // released.
  const HDC screen = GetDC(nullptr);
  const HGDIOBJ old = SelectObject(screen, font);
  std::vector<WORD> glyphs(text.size());
  const DWORD asked = GetGlyphIndicesW(screen, text.c_str(), static_cast<int>(text.size()),
                                       glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS);
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  // A failed call returns GDI_ERROR, which does not match the length. The text returned is not
  // empty, so the caller's comparison with "" fails instead of passing unasked.
  if (asked != text.size()) return "(the font's glyphs could not be asked)";
  std::string missing;
  for (size_t i = 0; i < text.size(); ++i) {
    // GGI_MARK_NONEXISTING_GLYPHS makes 0xFFFF the mark of a missing glyph; without the flag a
    // missing one would get the index of the font's default glyph.
    if (glyphs[i] != 0xFFFF) continue;
    char code[16];
    // A missing "A" would add "U+0041 ", with the space as separator.
    std::snprintf(code, sizeof code, "U+%04X ", static_cast<unsigned>(text[i]));
    missing += code;
  }
  return missing;
}

// The face GDI draws `font` with, for the failure messages.
std::string FaceOf(HFONT font) {
  const HDC screen = GetDC(nullptr);
  const HGDIOBJ old = SelectObject(screen, font);
  wchar_t face[LF_FACESIZE] = {};
  GetTextFaceW(screen, LF_FACESIZE, face);
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  return Utf8Of(face);
}

// The control goes on using this font, so callers only measure with it and do not delete it.
HFONT FontOf(HWND control) {
  return reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
}

// Texts longer than 255 characters are cut to fit the buffer, which the window's captions do not
// come near.
std::wstring TextOf(HWND control) {
  wchar_t text[256] = {};
  GetWindowTextW(control, text, 256);
  return text;
}

std::wstring ColumnCaption(HWND list, int column) {
  wchar_t text[64] = {};
  LVCOLUMNW item{};
  item.mask = LVCF_TEXT;
  item.pszText = text;
  item.cchTextMax = 64;
  SendMessageW(list, LVM_GETCOLUMNW, column, reinterpret_cast<LPARAM>(&item));
  return text;
}

// The message takes the row as its parameter and the column from iSubItem. The buffer starts
// zeroed, so a cell that gives nothing reads as empty.
std::wstring Cell(HWND list, int row, int column) {
  wchar_t text[1024] = {};
  LVITEMW item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = 1024;
  SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
  return text;
}

// Called once for each font found. It only ever sets the flag, so one bitmap font among several is
// enough, and returning 1 keeps the enumeration going.
int CALLBACK NoteBitmapFont(const LOGFONTW*, const TEXTMETRICW*, DWORD type, LPARAM found) {
  if ((type & RASTER_FONTTYPE) != 0) *reinterpret_cast<bool*>(found) = true;
  return 1;
}

// Outline fonts of the same name do not count, only a raster one. DEFAULT_CHARSET lists the face
// under every character set it has, so the answer does not hang on the code page.
bool BitmapSansSerifInstalled() {
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  wcscpy(wanted.lfFaceName, L"MS Sans Serif");
  bool found = false;
  const HDC screen = GetDC(nullptr);
  EnumFontFamiliesExW(screen, &wanted, NoteBitmapFont, reinterpret_cast<LPARAM>(&found), 0);
  ReleaseDC(nullptr, screen);
  return found;
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), {});
}

// The failure message names the text, the face GDI really chose and the code page, because the
// face drawn with can differ from the one asked for.
void ExpectGlyphsDrawn(HFONT font, const std::wstring& text, const char* what) {
  EXPECT_EQ(MissingGlyphs(font, text), "")
      << what << " \"" << Utf8Of(text) << "\" in " << FaceOf(font) << ", code page " << GetACP();
}

class WindowFontsTest : public testing::Test {
 protected:
  void SetUp() override {
    // An error box would wait for a user who is not there; here it becomes a test failure with its
    // text turned into UTF-8. The former function is kept for TearDown.
    previous_box_ = ReplaceErrorBox([](HWND, const ByteText&, const ByteText& text) {
      ADD_FAILURE() << "error box: " << GbkToUtf8(text.Bytes());
    });
    // A fatal failure in SetUp skips the test's body but not TearDown, so the error box is put
    // back even then. Without the bitmap font the tests could pass without meeting the case they
    // are for.
    ASSERT_TRUE(BitmapSansSerifInstalled())
        << "the bitmap \"MS Sans Serif\" every Windows has is missing here: wine-window-run puts"
           " Wine's own fonts (fonts-wine, from scripts/install-deps) into the prefix";
  }
  void TearDown() override { ReplaceErrorBox(previous_box_); }

  ErrorBoxFunction previous_box_;
};

struct DpiCase {
  std::string name;
  int dpi;
};

// GoogleTest finds this by its argument and prints the case's name instead of the raw bytes of the
// struct.
void PrintTo(const DpiCase& screen, std::ostream* out) { *out << screen.name; }

class WindowFontsDpiTest : public WindowFontsTest, public testing::WithParamInterface<DpiCase> {};

TEST_P(WindowFontsDpiTest, EveryCaptionHasItsGlyphsInItsControlsFont) {
  // No search runs in this test, so the fetch has nothing to give.
  MainForm form("http://search.test/s?wd=", [](const ByteText&) { return ByteText(); });
  form.Show(SW_SHOWNORMAL);
  // 96 is the DPI of an unscaled screen. For the others the window gets the message Windows sends
  // on a change of screen, with the DPI in both halves of the parameter and the present rectangle
  // as the suggested one.
  if (GetParam().dpi != 96) {
    RECT suggested;
    GetWindowRect(form.Window(), &suggested);
    SendMessageW(form.Window(), WM_DPICHANGED, MAKEWPARAM(GetParam().dpi, GetParam().dpi),
                 reinterpret_cast<LPARAM>(&suggested));
  }
  // The fonts are asked of the controls only now, after the message, so that fonts changed for the
  // new DPI are the ones checked.
  ExpectGlyphsDrawn(FontOf(form.ledKeywordLabel), TextOf(form.ledKeywordLabel), "keyword label");
  ExpectGlyphsDrawn(FontOf(form.Button1), TextOf(form.Button1), "fetch button");
  ExpectGlyphsDrawn(FontOf(form.Label1), TextOf(form.Label1), "support line");
  ExpectGlyphsDrawn(FontOf(form.Label2), TextOf(form.Label2), "maker's link");
  ExpectGlyphsDrawn(FontOf(form.Label3), TextOf(form.Label3), "contact line");
  // The list's header draws its captions in a font of its own.
  const auto header = reinterpret_cast<HWND>(SendMessageW(form.lvResult, LVM_GETHEADER, 0, 0));
  ASSERT_NE(header, nullptr);
  for (int column : {0, 1}) {
    ExpectGlyphsDrawn(FontOf(header), ColumnCaption(form.lvResult, column), "column header");
  }
  // What the user types: a Chinese keyword.
  SetWindowTextW(form.ledKeyword, L"西昌新闻");
  ExpectGlyphsDrawn(FontOf(form.ledKeyword), TextOf(form.ledKeyword), "keyword box");
}

INSTANTIATE_TEST_SUITE_P(Screens, WindowFontsDpiTest,
                         testing::Values(DpiCase{"Dpi96", 96}, DpiCase{"Dpi144", 144},
                                         DpiCase{"Dpi192", 192}),
                         [](const auto& info) { return info.param.name; });

struct FamilyCase {
  std::string name;
  const char* family;
  bool kept;
};

void PrintTo(const FamilyCase& face, std::ostream* out) { *out << face.family; }

class WindowFontsFamilyTest : public WindowFontsTest,
                              public testing::WithParamInterface<FamilyCase> {};

// A designed face with the window's Chinese glyphs is what the user sees
// today, and stays; one without them gives way, installed or not.
TEST_P(WindowFontsFamilyTest, KeepsADesignedFaceOnlyWhereItDrawsTheWindowsTexts) {
  // Only the family differs from the window's own font; the height is the same.
  const DesignedFont designed{GetParam().family, kWindowFont.height, false, false};
  const char* drawn = FamilyDrawnFor(designed);
  if (GetParam().kept) {
    EXPECT_STREQ(drawn, GetParam().family);
  } else {
    EXPECT_STRNE(drawn, GetParam().family);
  }
  // The font must hold the captions in every case: where the family is not kept, this checks the
  // one chosen in its place.
  const HFONT font = CreateFormFont(designed, kDesignTextHeight);
  ExpectGlyphsDrawn(font, WideText(KeywordLabelCaption()) + WideText(FetchButtonCaption()),
                    "captions");
  // This font was made for the test and belongs to no control, so it is deleted here.
  DeleteObject(font);
}

INSTANTIATE_TEST_SUITE_P(DesignedFaces, WindowFontsFamilyTest,
                         testing::Values(FamilyCase{"ChineseOutlineFace", "WenQuanYi Micro Hei",
                                                    true},
                                         FamilyCase{"BitmapSansSerif", "MS Sans Serif", false},
                                         FamilyCase{"LatinOutlineFace", "Tahoma", false},
                                         FamilyCase{"NotInstalled", "No Such Face", false}),
                         [](const auto& info) { return info.param.name; });

struct PageCase {
  std::string name;
  const char* file;
};

void PrintTo(const PageCase& page, std::ostream* out) { *out << page.file; }

class WindowFontsPageTest : public WindowFontsTest, public testing::WithParamInterface<PageCase> {};

// The titles are the page's text, not known before the search.
TEST_P(WindowFontsPageTest, EveryRowOfARealPageHasItsGlyphsInTheListsFont) {
  const std::filesystem::path path = std::filesystem::path(JICHUAN_SERP_FIXTURES) / GetParam().file;
  // Saved pages may be absent; then the case is skipped, not failed.
  if (!std::filesystem::is_regular_file(path)) GTEST_SKIP() << "no real result page at " << path;
  const std::string page = ReadFile(path);
  // The function refers to `page`, which is declared before the form and so outlives it.
  MainForm form("http://search.test/s?wd=", [&](const ByteText&) { return ByteText(page); });
  form.Show(SW_SHOWNORMAL);
  SetWindowTextW(form.ledKeyword, L"西昌");
  // Sent, not posted, so the button has handled the click before the next line counts the rows.
  SendMessageW(form.Button1, BM_CLICK, 0, 0);
  const auto rows = static_cast<int>(SendMessageW(form.lvResult, LVM_GETITEMCOUNT, 0, 0));
  // With no rows the loop below would check nothing and the test would pass.
  ASSERT_GT(rows, 0);
  for (int row = 0; row < rows; ++row) {
    ExpectGlyphsDrawn(FontOf(form.lvResult), Cell(form.lvResult, row, 0), "title");
    ExpectGlyphsDrawn(FontOf(form.lvResult), Cell(form.lvResult, row, 1), "URL");
  }
}

INSTANTIATE_TEST_SUITE_P(SavedPages, WindowFontsPageTest,
                         testing::Values(PageCase{"News2025", "baidu-2025-news-xichang.html"},
                                         PageCase{"TitleAndIp2022", "baidu-2022-ip-tts-title.html"},
                                         PageCase{"HttpIp2018", "baidu-2018-http-ip.html"}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace jichuan::win32
