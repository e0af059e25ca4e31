#include "app/application.h"

#include <QIcon>
#include <new>

#include "app/error_display.h"
#include "desktop/failure_guard.h"
#include "search/failure.h"

#ifdef _WIN32
#define NOMINMAX
#include <windows.h>
#endif

namespace jichuan {
namespace {

void ShowInStartUpState(QWidget& form) {
#ifdef _WIN32
  // The show command of the shortcut or program that started the process.
  STARTUPINFOW start_up{};
  start_up.cb = sizeof start_up;
  GetStartupInfoW(&start_up);
  if ((start_up.dwFlags & STARTF_USESHOWWINDOW) != 0) {
    if (start_up.wShowWindow == SW_SHOWMAXIMIZED) return form.showMaximized();
    if (start_up.wShowWindow == SW_SHOWMINNOACTIVE) return form.showMinimized();
  }
#endif
  form.show();
}

}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  setWindowIcon(QIcon(QStringLiteral(":/jichuan/MAINICON.png")));  // error boxes carry it too
  setDesktopFileName(QStringLiteral("jichuan"));  // ties the windows to jichuan.desktop
}

Application::~Application() { forms_.clear(); }

bool Application::notify(QObject* receiver, QEvent* event) {
  bool handled = true;  // after a failure: its handler ran and ended
  RunHandlerGuarded([&] { handled = QApplication::notify(receiver, event); }, ShowErrorText);
  return handled;
}

void Application::Run() {
  if (!forms_.empty()) ShowInStartUpState(*forms_.front());
  exec();
}

}  // namespace jichuan
