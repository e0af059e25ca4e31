// jichuan.exe: the window on Windows.
#include <windows.h>

#include <memory>

#include "desktop/failure_guard.h"
#include "fetch/http_client.h"
#include "win32/application.h"
#include "win32/main_form.h"
#include "win32/start_up_show.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  using namespace jichuan;
  // The form's fetch function refers to this pointer, so the client is declared first and must
  // outlive the form.
  std::unique_ptr<HttpClient> http;
  std::unique_ptr<win32::MainForm> form;
  const int status = RunStartUpGuarded(
      [&] {
        http = std::make_unique<HttpClient>();
        form = std::make_unique<win32::MainForm>(
            SearchAddressPrefix(),
            [&](const ByteText& address) { return http->FetchPage(address); });
        form->Show(win32::StartUpShowCommand());
        win32::RunMessageLoop(form->Window());
      },
      win32::ShowErrorText);
  // The form goes while its client still exists. If start-up failed before the form was made, this
  // does nothing.
  form.reset();
  return status;
}
