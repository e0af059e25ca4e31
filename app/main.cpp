// The program's entry point: no arguments are read, and the exit status is 0
// whatever happens.
#include <memory>

#include "app/Unit1.h"
#include "app/application.h"
#include "app/display_guard.h"
#include "app/error_display.h"
#include "desktop/failure_guard.h"

int main(int /*argc*/, char* argv[]) {
  // The toolkit reads options from its argument list; it is given none.
  static int toolkit_argc = 1;
  static char* toolkit_argv[] = {argv[0], nullptr};
  std::unique_ptr<jichuan::Application> application;
  return jichuan::RunStartUpGuarded(
      [&] {
        {
          // Without a display no window can open, whatever the reason; a plain
          // sentence serves the user better than the toolkit's abort.
          const jichuan::DisplayGuard no_display(
              "jichuan: there is no display to open the window on.");
          application = std::make_unique<jichuan::Application>(toolkit_argc, toolkit_argv);
        }
        application->CreateForm(Form1);
        application->Run();
      },
      jichuan::ShowErrorText);
}
