/*
 * Builds each font through FontOf, which turns a designed font and its fallback families into a
 * QFont; the public font functions only choose the pair.
 */
#include "app/window_fonts.h"

#include <QStringList>
#include <span>

#include "app/gbk_qstring.h"
#include "desktop/form_layout.h"

namespace jichuan {
namespace {

QFont FontOf(const DesignedFont& designed, std::span<const char* const> fallbacks) {
  QStringList families{ToDisplayText(designed.family)};
  // Fallback names are read as Latin-1, so only the designed name can be Chinese.
  for (const char* family : fallbacks) families.append(QString::fromLatin1(family));
  QFont font;
  font.setFamilies(families);
  // Designed heights are negative: -11 becomes 11 pixels, and Qt needs a size above zero.
  font.setPixelSize(-designed.height);
  font.setWeight(QFont::Normal);
  font.setStyle(QFont::StyleNormal);
  font.setUnderline(designed.underlined);
  return font;
}

}  // namespace

QFont WindowFont() { return FontOf(kWindowFont, kFallbackFamilies.linux_sans_serif); }

QFont ResultListFont() { return FontOf(kResultListFont, kFallbackFamilies.linux_sans_serif); }

QFont SupportLineFont() { return FontOf(kSupportLineFont, kFallbackFamilies.linux_hei); }

QFont LinkFont() { return FontOf(kMakerLinkFont, kFallbackFamilies.linux_hei); }

QPalette LinkPalette(QPalette base) {
  base.setColor(QPalette::WindowText,
                QColor(kMakerLinkColour.red, kMakerLinkColour.green, kMakerLinkColour.blue));
  return base;
}

}  // namespace jichuan
