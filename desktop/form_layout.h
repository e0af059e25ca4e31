// The main window's values, stated once for every toolkit that draws it: each
// control's place and size, its caption (GBK bytes), its font, its tab order
// and how it follows the window's size, the fonts drawn where the designed
// ones are missing and the link's colour. Places are left and top within the
// parent's client area and hold for a screen of 96 pixels per inch on which
// the window font's text is kDesignTextHeight pixels high (ScaleToTextHeight).
#pragma once

#include "search/byte_text.h"

namespace jichuan {

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The window's client area holds, top to bottom, the top panel (full width,
// its height fixed), the result list (all the room the panels leave) and the
// bottom panel (full width, its height fixed); the places below are those of a
// client area of the designed size. The top panel holds the keyword box and
// the fetch button, the bottom panel the three labels; these keep their
// distance from their panel's left and top edges. Tab order: the keyword box,
// the fetch button, the result list; the labels take no focus.
inline constexpr Rect kTopPanelPlace{0, 0, 1134, 65};
inline constexpr Rect kKeywordBoxPlace{96, 24, 273, 21};
inline constexpr Rect kFetchButtonPlace{400, 24, 137, 25};
inline constexpr Rect kBottomPanelPlace{0, 560, 1134, 69};
// The three labels size themselves to their texts; these are the designed sizes.
inline constexpr Rect kSupportLinePlace{56, 16, 220, 19};
inline constexpr Rect kMakerLinkPlace{272, 16, 170, 19};
inline constexpr Rect kContactLinePlace{456, 16, 200, 19};

// The window: outer place and size, frame included, and its client size.
inline constexpr Rect kWindowOuterBounds{192, 107, 1142, 656};
inline constexpr int kWindowClientWidth = 1134;
inline constexpr int kWindowClientHeight = 629;

// The keyword box's caption label: left of the box, centred on it, this many
// pixels between the label's right edge and the box.
inline constexpr int kKeywordLabelSpacing = 3;

// The text height of the window font the places above were laid out with.
inline constexpr int kDesignTextHeight = 13;

// A font in the Windows manner: a negative height is the character height in
// pixels without internal leading (-11 is 8 points at 96 pixels per inch).
struct DesignedFont {
  const char* family;  // GBK bytes
  int height;
  bool underlined;
  bool ansi_charset;  // otherwise the default character set
};

// "MS Sans Serif", "黑体" (GBK: BA DA CC E5).
inline constexpr const char* kSansSerifFamily = "MS Sans Serif";
inline constexpr const char* kHeiTiFamily = "\xBA\xDA\xCC\xE5";

// The window, both panels, the keyword box with its label and the fetch button.
inline constexpr DesignedFont kWindowFont{kSansSerifFamily, -11, false, false};
inline constexpr DesignedFont kResultListFont{kSansSerifFamily, -13, false, false};
inline constexpr DesignedFont kSupportLineFont{kHeiTiFamily, -19, false, true};
inline constexpr DesignedFont kMakerLinkFont{kHeiTiFamily, -19, true, true};

// The families drawn where a designed family is missing, the first installed
// one first, so that the Chinese captions never show as empty boxes. The lists
// differ by system because the names fonts are found by differ. The Win32
// window asks GDI on Windows, which knows the Chinese families the system
// brings by their Chinese names: its one list, for every designed family, gives
// those in GBK, then their English names, then the free family Wine brings.
// The Qt window asks fontconfig on Linux, which knows families by their English
// names and finds the free families installed there: its lists, one after each
// designed family, give English names only.
struct FallbackFamilies {
  const char* windows[6];           // GBK names
  const char* linux_sans_serif[6];  // after kSansSerifFamily
  const char* linux_hei[7];         // after kHeiTiFamily
};
inline constexpr FallbackFamilies kFallbackFamilies{
    {"\xCE\xA2\xC8\xED\xD1\xC5\xBA\xDA",  // 微软雅黑
     "\xCB\xCE\xCC\xE5",                  // 宋体
     "\xD0\xC2\xCB\xCE\xCC\xE5",          // 新宋体
     "Microsoft YaHei", "SimSun", "WenQuanYi Micro Hei"},
    {"Microsoft Sans Serif", "Tahoma", "SimSun", "WenQuanYi Micro Hei", "Noto Sans CJK SC",
     "DejaVu Sans"},
    {"SimHei", "Microsoft YaHei", "WenQuanYi Micro Hei", "WenQuanYi Zen Hei", "Noto Sans CJK SC",
     "Source Han Sans SC", "Droid Sans Fallback"}};

// The maker's link is drawn in this colour; every other text in the window
// text colour of the system.
struct Colour {
  int red;
  int green;
  int blue;
};
inline constexpr Colour kMakerLinkColour{0, 0, 255};

// The result list's columns: "标题" kTitleColumnWidth wide, "URL" sizing itself
// to the rest of the list's client width (AutoSizedColumnWidths).
inline constexpr int kTitleColumnWidth = 180;

// Captions, as GBK bytes.
ByteText WindowCaption();        // "霁川商业情报搜集系统"
ByteText KeywordLabelCaption();  // "关键词："
ByteText FetchButtonCaption();   // "抓取最新情报"
ByteText TitleColumnCaption();   // "标题"
ByteText UrlColumnCaption();     // "URL"
ByteText SupportLineCaption();   // "如遇软件问题请进官网："
// "，或加QQ：" followed by the maker's messenger number.
ByteText ContactLineCaption();
// The input method wanted in the keyword box: "中文(简体) - 手心输入法".
ByteText KeywordImeName();

}  // namespace jichuan
