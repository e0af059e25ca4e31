// The Win32 window end to end: its fetch button against a real nginx.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fetch/http_client.h"
#include "search/code_page.h"
#include "tests/nginx_server.h"
#include "win32/application.h"
#include "win32/main_form.h"

namespace jichuan::win32 {
namespace {

using test_support::NginxServer;

// The location matches the path alone, so any keyword in the query gets page.html. try_files looks
// for the file at each request and answers 404 once it is gone.
constexpr char kSite[] = R"(
  location = /s { default_type "text/html; charset=utf-8"; try_files /page.html =404; }
)";

// A UTF-8 result page in the shape the scan expects.
constexpr char kPage[] =
    "<html><body>\n"
    "<h3 class=\"t\"><a href=\"http://example.com/1\">\xE4\xB8\xAD\xE6\x96\x87 one</a></h3>\n"
    "<h3 class=\"t\"><a href=\"http://example.com/2\">two</a></h3>\n</body></html>\n";

// The control copies the text into the local buffer, at most 255 bytes and a terminating null.
ByteText Cell(HWND list, int row, int column) {
  char text[256] = {};
  LVITEMA item{};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  SendMessageA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
  return ByteText(text);
}

int RowCount(HWND list) { return static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)); }

// Both halves press the same button on the same window, so the second also shows that rows from an
// earlier search don't outlive a failed one.
TEST(MainFormNginxTest, FetchButtonListsTheServedRowsAndShowsAMissingPage) {
  if (!NginxServer::Available()) GTEST_SKIP() << "no nginx to serve the page";
  NginxServer server(kSite);
  server.WriteFile("page.html", kPage);
  std::vector<ByteText> boxes;
  const ErrorBoxFunction previous =
      ReplaceErrorBox([&](HWND, const ByteText&, const ByteText& text) { boxes.push_back(text); });
  HttpClient http;
  MainForm form(ByteText(server.Address("/s?ie=gbk&wd=")),
                [&](const ByteText& address) { return http.FetchPage(address); });
  form.Show(SW_SHOWNORMAL);

  SetWindowTextA(form.ledKeyword, Utf8ToGbk("西昌").c_str());
  // SendMessageA returns when the click has been handled, search included, so the results can be
  // checked at once.
  SendMessageA(form.Button1, BM_CLICK, 0, 0);
  EXPECT_TRUE(boxes.empty());
  // Asserted, because the cells read below need both rows.
  ASSERT_EQ(RowCount(form.lvResult), 2);
  EXPECT_EQ(Cell(form.lvResult, 0, 0), ByteText(Utf8ToGbk("中文 one")));
  EXPECT_EQ(Cell(form.lvResult, 1, 1), ByteText("http://example.com/2"));

  std::filesystem::remove(server.Root() / "page.html");
  // With the file gone the same address gives a 404. The box shows the status text with a full
  // stop added.
  SendMessageA(form.Button1, BM_CLICK, 0, 0);
  EXPECT_EQ(boxes, std::vector<ByteText>{"404 Not Found."});
  EXPECT_EQ(RowCount(form.lvResult), 0);
  ReplaceErrorBox(previous);
}

}  // namespace
}  // namespace jichuan::win32
