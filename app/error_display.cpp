#include "app/error_display.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>
#include <utility>

#include "app/application_title.h"
#include "app/gbk_qstring.h"
#include "search/code_page.h"

namespace jichuan {
namespace {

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
  box.exec();
}

ErrorBoxFunction& CurrentErrorBox() {
  static ErrorBoxFunction box = ShowMessageBox;
  return box;
}

}  // namespace

ErrorBoxFunction ReplaceErrorBox(ErrorBoxFunction box) {
  return std::exchange(CurrentErrorBox(), std::move(box));
}

void ShowFailure(const Failure& failure) {
  CurrentErrorBox()(ApplicationTitle(), ApplyFullStopRule(failure.Message()));
}

void DisplayFailure(const Failure& failure) {
  if (dynamic_cast<const SilentFailure*>(&failure) != nullptr) return;
  ShowFailure(failure);
}

}  // namespace jichuan
