// The Win32 window on a system whose code page is not Chinese (936): every
// text it shows reads right, and what it reads back is GBK byte text inside.
// Run under another locale by its emulator (wine-window-run --locale).
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/code_page.h"
#include "win32/application.h"
#include "win32/main_form.h"
#include "win32/shell_opener.h"

namespace jichuan::win32 {
namespace {

ByteText Gbk(const char* utf8) { return ByteText(Utf8ToGbk(utf8)); }

std::wstring TextOf(HWND window) {
  wchar_t text[128] = {};
  GetWindowTextW(window, text, 128);
  return text;
}

// A text the list writes into `item`'s room when asked with `message`.
template <class Item>
std::wstring AskList(HWND list, UINT message, int index, Item item) {
  wchar_t text[256] = {};
  item.pszText = text;
  item.cchTextMax = 256;
  SendMessageW(list, message, index, reinterpret_cast<LPARAM>(&item));
  return text;
}

std::wstring Cell(HWND list, int row, int column) {
  LVITEMW item{};
  item.iSubItem = column;
  return AskList(list, LVM_GETITEMTEXTW, row, item);
}

std::wstring Header(HWND list, int column) {
  LVCOLUMNW item{};
  item.mask = LVCF_TEXT;
  return AskList(list, LVM_GETCOLUMNW, column, item);
}

class MainFormCodePageTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(GetACP(), 936u) << "this test belongs under a code page that is not GBK";
    previous_opener_ =
        ReplaceShellOpener([this](const ByteText& address) { opened_.push_back(address); });
    previous_box_ = ReplaceErrorBox(
        [this](HWND, const ByteText&, const ByteText& text) { boxes_.push_back(text); });
  }
  void TearDown() override {
    ReplaceShellOpener(previous_opener_);
    ReplaceErrorBox(previous_box_);
  }

  std::vector<ByteText> opened_;
  std::vector<ByteText> boxes_;  // each error box's text
  ShellOpenerFunction previous_opener_;
  ErrorBoxFunction previous_box_;
};

TEST_F(MainFormCodePageTest, CaptionsReadRight) {
  MainForm form("http://search.test/s?wd=", [](const ByteText&) { return ByteText(); });
  EXPECT_EQ(TextOf(form.Window()), L"霁川商业情报搜集系统");
  EXPECT_EQ(TextOf(ApplicationWindow()), L"main_form_code_page_test");
  EXPECT_EQ(TextOf(form.ledKeywordLabel), L"关键词：");
  EXPECT_EQ(TextOf(form.Button1), L"抓取最新情报");
  EXPECT_EQ(TextOf(form.Label1), L"如遇软件问题请进官网：");
  EXPECT_EQ(TextOf(form.Label3).substr(0, 6), L"，或加QQ：");
  EXPECT_EQ(Header(form.lvResult, 0), L"标题");
  EXPECT_EQ(Header(form.lvResult, 1), L"URL");
}

TEST_F(MainFormCodePageTest, KeywordGoesOutAsGbkAndRowsComeBackReadable) {
  std::vector<ByteText> addresses;
  MainForm form("http://search.test/s?wd=", [&](const ByteText& address) {
    addresses.push_back(address);
    return ByteText(
        "<h3 class=\"t\"><a href=\"http://one.example/\xE8\xA5\xBF\">"
        "\xE7\xAC\xAC\xE4\xB8\x80\xE6\x9D\xA1 <em>\xE8\xA5\xBF\xE6\x98\x8C</em></a></h3>");
  });  // 西 in the link, "第一条 西昌" as the title
  form.Show(SW_SHOWNORMAL);
  SetWindowTextW(form.ledKeyword, L"西昌");
  EXPECT_EQ(form.ReadKeyword(), Gbk("西昌"));
  SendMessageW(form.Button1, BM_CLICK, 0, 0);
  EXPECT_EQ(addresses, std::vector<ByteText>{ByteText("http://search.test/s?wd=") + Gbk("西昌")});
  ASSERT_EQ(SendMessageW(form.lvResult, LVM_GETITEMCOUNT, 0, 0), 1);
  EXPECT_EQ(Cell(form.lvResult, 0, 0), L"第一条 西昌");
  EXPECT_EQ(Cell(form.lvResult, 0, 1), L"http://one.example/西");

  // The row's URL goes to the shell as the page gave it.
  LVITEMW selected{};
  selected.stateMask = selected.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(form.lvResult, LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&selected));
  RECT row{LVIR_BOUNDS, 0, 0, 0};
  SendMessageW(form.lvResult, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
  const LPARAM point = MAKELPARAM(100, (row.top + row.bottom) / 2);
  for (UINT message : {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}) {
    SendMessageW(form.lvResult, message, message == WM_LBUTTONUP ? 0 : MK_LBUTTON, point);
  }
  EXPECT_EQ(opened_, std::vector<ByteText>{ByteText("http://one.example/") + Gbk("西")});
}

// Characters this code page holds and GBK does not are refused as under GBK,
// not sent as "?" or as a look-alike.
TEST_F(MainFormCodePageTest, KeywordGbkCannotHoldIsRefusedBeforeAnythingIsAsked) {
  std::vector<ByteText> addresses;
  MainForm form("http://search.test/s?wd=", [&](const ByteText& address) {
    addresses.push_back(address);
    return ByteText();
  });
  form.Show(SW_SHOWNORMAL);
  const struct {
    const char* name;
    std::wstring typed;
    const char* code_point;
  } cases[] = {{"Korean", L"a한b", "U+D55C"},
               {"LatinOfThisCodePage", L"caf\u00E9 \u00C0", "U+00C0"}};
  for (const auto& c : cases) {
    SetWindowTextW(form.ledKeyword, L"");
    for (wchar_t unit : c.typed) SendMessageW(form.ledKeyword, WM_CHAR, unit, 1);
    SendMessageW(form.Button1, BM_CLICK, 0, 0);
    ASSERT_EQ(boxes_.size(), 1u) << c.name;
    EXPECT_EQ(GbkToUtf8(boxes_[0].View()),
              std::string("关键词中的字符 ") + c.code_point +
                  " 不在 GBK 编码之内，无法发送给百度，请删去或换用其他字词.")
        << c.name;
    EXPECT_EQ(TextOf(form.ledKeyword), c.typed) << c.name;
    boxes_.clear();
  }
  EXPECT_TRUE(addresses.empty());
}

}  // namespace
}  // namespace jichuan::win32
