// The Win32 window during a slow search: input made while it waits for the
// search engine, against a scripted peer whose reply comes after a pause.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "fetch/http_client.h"
#include "tests/scripted_server.h"
#include "tests/system_input.h"
#include "win32/application.h"
#include "win32/main_form.h"

namespace jichuan::win32 {
namespace {

using test_support::ClickOnScreen;
using test_support::MiddleOf;
using test_support::ScriptedReply;
using test_support::ScriptedServer;
using test_support::TypeOnKeyboard;

// One result, its body sent a while after the head.
ScriptedReply SlowReply() {
  const std::string body = "<h3 class=\"t\"><a href=\"http://one.example/\">one</a></h3>";
  return {{"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n", body},
          std::chrono::milliseconds(800)};
}

std::string RequestLine(const std::string& received) {
  return received.substr(0, received.find("\r\n"));
}

TEST(MainFormSlowSearchTest, InputMadeDuringASearchIsHandledAfterItInOrder) {
  ScriptedServer server({SlowReply(), SlowReply(), SlowReply()});
  HttpClient http;
  std::atomic<int> fetches_done = 0;
  MainForm* shown = nullptr;
  MainForm form(ByteText(server.Address("/s?ie=gbk&wd=")), [&](const ByteText& address) {
    if (fetches_done == 0) {
      // While the first search waits: into the box, type, press twice.
      ClickOnScreen(MiddleOf(shown->ledKeyword));
      TypeOnKeyboard("cd");
      ClickOnScreen(MiddleOf(shown->Button1));
      ClickOnScreen(MiddleOf(shown->Button1));
    }
    ByteText page = http.FetchPage(address);
    ++fetches_done;
    return page;
  });
  shown = &form;
  form.Show(SW_SHOWNORMAL);
  SetForegroundWindow(form.Window());
  SetWindowTextA(form.ledKeyword, "ab");
  SendMessageA(form.ledKeyword, EM_SETSEL, 2, 2);  // the caret after "ab", as typing leaves it

  SendMessageA(form.Button1, BM_CLICK, 0, 0);
  EXPECT_EQ(fetches_done, 1);
  // The message loop, until the input kept back has all been handled.
  const DWORD start = GetTickCount();
  while (fetches_done < 3 && GetTickCount() - start < 20000) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (IsDialogMessageW(form.Window(), &message)) continue;
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    Sleep(10);
  }

  ASSERT_EQ(server.ConnectionCount(), 3);
  EXPECT_EQ(RequestLine(server.Received(0)), "GET /s?ie=gbk&wd=ab HTTP/1.1");
  EXPECT_EQ(RequestLine(server.Received(1)), "GET /s?ie=gbk&wd=abcd HTTP/1.1");
  EXPECT_EQ(RequestLine(server.Received(2)), "GET /s?ie=gbk&wd=abcd HTTP/1.1");
  char text[16] = {};
  GetWindowTextA(form.ledKeyword, text, sizeof text);
  EXPECT_STREQ(text, "abcd");
}

}  // namespace
}  // namespace jichuan::win32
