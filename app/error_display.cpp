#include "app/error_display.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <algorithm>
#include <cstdio>
#include <utility>

#include "app/application_title.h"
#include "app/gbk_qstring.h"
#include "desktop/replaceable_call.h"
#include "search/code_page.h"

namespace jichuan {
namespace {

// How wide a window must be for the window manager to show `caption` whole
// in its title bar beside the window icon and three buttons (minimise,
// maximise, close): the caption in the title-bar font made bold, as most
// title bars draw it, four square buttons' worth for the icon and the
// buttons, and a margin at either end.
int WidthShowingCaption(const QString& caption) {
  QFont font = QApplication::font("QMdiSubWindowTitleBar");
  font.setBold(true);
  const QFontMetrics metrics(font);
  const int button = std::max(40, 2 * metrics.height());  // generous: bars differ
  return metrics.horizontalAdvance(caption) + 4 * button + 2 * metrics.height();
}

// The box sizes itself to its text; a short text would leave the caption cut.
void KeepCaptionWhole(QMessageBox& box) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (grid == nullptr) return;
  grid->addItem(new QSpacerItem(WidthShowingCaption(box.windowTitle()), 0, QSizePolicy::Fixed,
                                QSizePolicy::Minimum),
                grid->rowCount(), 0, 1, grid->columnCount());
}

void ShowMessageBox(const ByteText& caption, const ByteText& text) {
  if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
    // No window can open before the application object exists; the terminal
    // is all that is left.
    std::fprintf(stderr, "%s: %s\n", GbkToUtf8(caption.View()).c_str(),
                 GbkToUtf8(text.View()).c_str());
    return;
  }
  QString shown = ToDisplayText(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));  // the toolkit breaks at LF
  QMessageBox box(QMessageBox::Critical, ToDisplayText(caption), shown, QMessageBox::Ok,
                  QApplication::activeWindow());
  box.setTextFormat(Qt::PlainText);  // a reply text is never taken for markup
  box.setWindowModality(Qt::ApplicationModal);
  KeepCaptionWhole(box);
  box.exec();
}

ReplaceableCall<ErrorBoxFunction>& CurrentErrorBox() {
  static ReplaceableCall<ErrorBoxFunction> box(ShowMessageBox);
  return box;
}

}  // namespace

ErrorBoxFunction ReplaceErrorBox(ErrorBoxFunction box) {
  return CurrentErrorBox().Replace(std::move(box));
}

void ShowErrorText(const ByteText& text) { CurrentErrorBox()(ApplicationTitle(), text); }

}  // namespace jichuan
