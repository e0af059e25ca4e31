#include "app/window_fonts.h"

#include <QStringList>

#include "desktop/form_layout.h"

namespace jichuan {
namespace {

QFont FontOf(const QStringList& families, int pixel_height) {
  QFont font;
  font.setFamilies(families);
  font.setPixelSize(pixel_height);
  font.setWeight(QFont::Normal);
  font.setStyle(QFont::StyleNormal);
  return font;
}

QStringList SansSerifFamilies() {
  return {QStringLiteral("MS Sans Serif"),
          QStringLiteral("Microsoft Sans Serif"),
          QStringLiteral("Tahoma"),
          QStringLiteral("SimSun"),
          QStringLiteral("WenQuanYi Micro Hei"),
          QStringLiteral("Noto Sans CJK SC"),
          QStringLiteral("DejaVu Sans")};
}

QStringList HeiFamilies() {
  return {QStringLiteral("黑体"),
          QStringLiteral("SimHei"),
          QStringLiteral("Microsoft YaHei"),
          QStringLiteral("WenQuanYi Micro Hei"),
          QStringLiteral("WenQuanYi Zen Hei"),
          QStringLiteral("Noto Sans CJK SC"),
          QStringLiteral("Source Han Sans SC"),
          QStringLiteral("Droid Sans Fallback")};
}

}  // namespace

QFont WindowFont() { return FontOf(SansSerifFamilies(), -kWindowFont.height); }

QFont ResultListFont() { return FontOf(SansSerifFamilies(), -kResultListFont.height); }

QFont SupportLineFont() { return FontOf(HeiFamilies(), -kSupportLineFont.height); }

QFont LinkFont() {
  QFont font = SupportLineFont();
  font.setUnderline(true);
  return font;
}

QPalette LinkPalette(QPalette base) {
  base.setColor(QPalette::WindowText, QColor(0, 0, 255));
  return base;
}

}  // namespace jichuan
