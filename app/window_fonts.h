// The window's fonts, made from the designed fonts of desktop/form_layout.h.
// Each names the family the window was designed with first, then the Linux
// fallback families for it, so that Chinese text never shows as empty boxes
// (the install script adds WenQuanYi Micro Hei). Heights are character heights
// in pixels.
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

// "黑体", 19 pixels, underlined: the web-site link; drawn in LinkPalette, the
// maker's link colour.
QFont LinkFont();
QPalette LinkPalette(QPalette base);

}  // namespace jichuan
