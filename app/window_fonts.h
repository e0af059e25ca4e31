// The window's fonts. Each names the family the window was designed with
// first, then families that stand in for it where it is missing, so that
// Chinese text never shows as empty boxes (on Linux the install script adds
// WenQuanYi Micro Hei). Heights are character heights in pixels.
#pragma once

#include <QFont>
#include <QPalette>

namespace jichuan {

// "MS Sans Serif", 11 pixels: the window, both panels, the keyword box with
// its label and the fetch button.
QFont WindowFont();

// "MS Sans Serif", 13 pixels: the result list.
QFont ResultListFont();

// "黑体", 19 pixels: the two support lines.
QFont SupportLineFont();

// "黑体", 19 pixels, underlined: the web-site link; drawn in LinkPalette.
QFont LinkFont();
QPalette LinkPalette(QPalette base);

}  // namespace jichuan
