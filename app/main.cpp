// The program's entry point: no arguments are read, and the exit status is 0
// whatever happens.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/Unit1.h"
#include "app/application.h"
#include "app/start_up_guard.h"

namespace {

// Whether a window can open at all. Without a display the toolkit would abort
// with a core dump; a plain sentence serves the user better.
bool HasDisplay() {
#if defined(__unix__) && !defined(__APPLE__)
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
#else
  return true;
#endif
}

}  // namespace

int main(int /*argc*/, char* argv[]) {
  if (!HasDisplay()) {
    std::fputs("jichuan: there is no display to open the window on.\n", stderr);
    return 0;
  }
  // The toolkit reads options from its argument list; it is given none.
  static int toolkit_argc = 1;
  static char* toolkit_argv[] = {argv[0], nullptr};
  std::unique_ptr<jichuan::Application> application;
  return jichuan::RunStartUpGuarded([&] {
    application = std::make_unique<jichuan::Application>(toolkit_argc, toolkit_argv);
    application->CreateForm(Form1);
    application->Run();
  });
}
