#include "app/application.h"

#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>

#include "app/error_display.h"
#include "desktop/failure_guard.h"

namespace jichuan {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  setWindowIcon(QIcon(QStringLiteral(":/jichuan/MAINICON.png")));  // error boxes carry it too
  setDesktopFileName(QStringLiteral("jichuan"));  // ties the windows to jichuan.desktop
  // Without Qt's translations for the language the texts stay English.
  if (toolkit_texts_.load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    installTranslator(&toolkit_texts_);
  }
}

Application::~Application() { forms_.clear(); }

bool Application::notify(QObject* receiver, QEvent* event) {
  bool handled = true;  // after a failure: its handler ran and ended
  RunHandlerGuarded([&] { handled = QApplication::notify(receiver, event); }, ShowErrorText);
  return handled;
}

void Application::Run() {
  // No show state reaches a process here, so the window opens in its normal
  // state (Windows' start-up show command is the native window's concern).
  if (!forms_.empty()) forms_.front()->show();
  exec();
}

}  // namespace jichuan
