// The Win32 window, driven in process through its own messages.
#include "win32/main_form.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "desktop/maker_contact.h"
#include "search/code_page.h"
#include "search/failure.h"
#include "tests/system_input.h"
#include "win32/application.h"
#include "win32/shell_opener.h"

namespace jichuan::win32 {
namespace {

// The form appends the escaped keyword to this, so a test can compare whole addresses.
const ByteText kTestPrefix = "http://search.test/s?ie=gbk&wd=";

// Three results in UTF-8, as the search engine sends them.
const char kPage[] =
    "<html><body>"
    "<h3 class=\"t\"><a href=\"http://one.example/1\">第一条 <em>西昌</em></a></h3>"
    "<h3 class=\"t\"><a href=\"HTTPS://two.example/2\">Second</a></h3>"
    "<h3 class=\"t\"><a>no link</a></h3>"
    "</body></html>";

// The literals here are UTF-8 while the form takes and gives GBK bytes, so expected texts go
// through this first.
ByteText Gbk(const char* utf8) { return ByteText(Utf8ToGbk(utf8)); }

// A key pressed on the focused control, through the window's keyboard navigation.
void PressKey(HWND form, WPARAM key) {
  for (UINT message : {WM_KEYDOWN, WM_KEYUP}) {
    // The focus is read afresh for each message: when Tab moves it on the key's press, the release
    // goes to the newly focused control.
    MSG msg{GetFocus(), message, key, 0, 0, {}};
    if (!IsDialogMessageA(form, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
}

// One call of the replaced error box. form_enabled is taken at the moment of the call, since the
// form may be enabled again by the time a test looks.
struct ErrorBox {
  HWND owner;
  ByteText caption;
  ByteText text;
  bool form_enabled;
};

// Runs a real form with its three ways out replaced: error boxes, opened addresses and page
// fetches are recorded in the members below. A test sets page_ or failure_ to choose the next
// fetch's outcome, acts through the helpers, then reads the records.
class MainFormTest : public testing::Test {
 protected:
  void SetUp() override {
    // The recorders go in before the form is built. Each Replace call hands back the function it
    // displaced, kept for TearDown.
    previous_box_ =
        ReplaceErrorBox([this](HWND owner, const ByteText& caption, const ByteText& text) {
          boxes_.push_back({owner, caption, text, IsWindowEnabled(form_->Window()) != FALSE});
        });
    previous_opener_ =
        ReplaceShellOpener([this](const ByteText& address) { opened_.push_back(address); });
    // This runs on a thread other than the test's and writes the members without a lock. That
    // works because Press() comes back only after the fetch has ended, and the tests read the
    // records after that.
    form_.emplace(kTestPrefix, [this](const ByteText& address) {
      addresses_.push_back(address);
      fetch_threads_.push_back(std::this_thread::get_id());
      form_enabled_during_fetch_ = IsWindowEnabled(form_->Window()) != FALSE;
      // A set failure_ stands for a fetch that went wrong. The address is recorded before the
      // throw, so failed fetches count in addresses_ too.
      if (failure_) throw Failure(*failure_);
      return page_;
    });
    form_->Show(SW_SHOWNORMAL);
    SetForegroundWindow(form_->Window());
  }
  void TearDown() override {
    // The form goes first, while the recorders it may call are still in place; they in turn refer
    // to this fixture and must not stay installed after it.
    form_.reset();
    ReplaceErrorBox(previous_box_);
    ReplaceShellOpener(previous_opener_);
  }

  // Replaces the whole text of the box in one message, with no key presses. A character outside
  // GBK can't be entered this way.
  void Type(const char* utf8) {
    SendMessageA(form_->ledKeyword, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Gbk(utf8).CStr()));
  }
  // Returns when the click's handler is done, with the search finished and its rows listed or its
  // error box recorded.
  void Press() { SendMessageA(form_->Button1, BM_CLICK, 0, 0); }
  int RowCount() { return static_cast<int>(SendMessageA(form_->lvResult, LVM_GETITEMCOUNT, 0, 0)); }
  // Reads at most 511 bytes of a cell. Column 0 holds the title and column 1 the URL.
  ByteText Cell(int row, int column) {
    char text[512] = {};
    LVITEMA item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(form_->lvResult, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
    return ByteText(text);
  }
  void Select(int row) {
    LVITEMA item{};
    // stateMask names the bits to change and state gives their new values; other state bits of the
    // row stay as they are.
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(form_->lvResult, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
  }
  // A left double-click at a point of the control's client area.
  static void DoubleClick(HWND control, int x, int y) {
    const LPARAM point = MAKELPARAM(x, y);
    // Windows reports the second press of a double-click as WM_LBUTTONDBLCLK in place of another
    // WM_LBUTTONDOWN, so the four messages follow that order.
    SendMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, point);
    SendMessageA(control, WM_LBUTTONUP, 0, point);
    SendMessageA(control, WM_LBUTTONDBLCLK, MK_LBUTTON, point);
    SendMessageA(control, WM_LBUTTONUP, 0, point);
  }
  void DoubleClickRow(int index) {
    RECT row;
    // LVM_GETITEMRECT reads in `left` which part of the row is wanted, then overwrites the whole
    // rectangle with the answer.
    row.left = LVIR_BOUNDS;
    SendMessageA(form_->lvResult, LVM_GETITEMRECT, index, reinterpret_cast<LPARAM>(&row));
    // With the title column 180 wide, x = 300 falls in the URL column; y is the middle of the row.
    DoubleClick(form_->lvResult, 300, (row.top + row.bottom) / 2);
  }
  static Rect PlaceOf(HWND control) {
    RECT rect;
    GetWindowRect(control, &rect);
    // Turns both corners from screen coordinates into those of the parent's client area, so a
    // control in a panel is measured from the panel's corner, not the window's.
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
  }
  int ClientWidth(HWND control) {
    RECT client;
    GetClientRect(control, &client);
    // A client rectangle starts at 0, so its right edge is its width.
    return client.right;
  }
  int ColumnWidth(int column) {
    return static_cast<int>(SendMessageA(form_->lvResult, LVM_GETCOLUMNWIDTH, column, 0));
  }

  // Optional, so that SetUp can build the form after the recorders are in and TearDown can destroy
  // it before they are taken out.
  std::optional<MainForm> form_;
  std::vector<ErrorBox> boxes_;
  std::vector<ByteText> opened_;
  std::vector<ByteText> addresses_;
  std::vector<std::thread::id> fetch_threads_;
  // While this holds a text, each fetch throws it as a Failure; when empty, fetches return page_.
  std::optional<ByteText> failure_;
  ByteText page_ = kPage;
  bool form_enabled_during_fetch_ = true;
  ErrorBoxFunction previous_box_;
  ShellOpenerFunction previous_opener_;
};

TEST_F(MainFormTest, StartsEmptyUnderItsCaption) {
  char caption[64] = {};
  GetWindowTextA(form_->Window(), caption, sizeof caption);
  EXPECT_EQ(ByteText(caption), WindowCaption());
  EXPECT_EQ(GetWindowTextLengthA(form_->ledKeyword), 0);
  EXPECT_EQ(RowCount(), 0);
  char header[16] = {};
  LVCOLUMNA column{};
  // Only the text is asked for, so the control fills the buffer and leaves the other fields alone.
  column.mask = LVCF_TEXT;
  column.pszText = header;
  column.cchTextMax = sizeof header;
  SendMessageA(form_->lvResult, LVM_GETCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
  EXPECT_EQ(ByteText(header), TitleColumnCaption());
  SendMessageA(form_->lvResult, LVM_GETCOLUMNA, 1, reinterpret_cast<LPARAM>(&column));
  EXPECT_EQ(ByteText(header), ByteText("URL"));
}

TEST_F(MainFormTest, ApplicationWindowCarriesTheTitleAndOwnsTheForm) {
  // The form is an owned window; the hidden or shown state of the pair is tested further down.
  EXPECT_EQ(GetWindow(form_->Window(), GW_OWNER), ApplicationWindow());
  char title[64] = {};
  GetWindowTextA(ApplicationWindow(), title, sizeof title);
  // The file is main_form_test.exe: cut at the dot, the first letter kept as it is.
  EXPECT_EQ(ByteText(title), ByteText("main_form_test"));
  EXPECT_EQ(ApplicationTitle(), ByteText("main_form_test"));
}

TEST_F(MainFormTest, WindowStandsAtItsDesignedPlaceAndOuterSize) {
  RECT outer;
  GetWindowRect(form_->Window(), &outer);
  // The outer size is 8 wider and 27 higher than the 1134 x 629 client area, the difference being
  // the frame and caption.
  EXPECT_EQ((Rect{outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top}),
            (Rect{192, 107, 1142, 656}));
}

TEST_F(MainFormTest, ControlsStandAtTheirDesignedPlaces) {
  // The window font's text is 13 pixels high here, as on the screen the form
  // was laid out for, so every place is the designed one, unscaled, and the
  // client area is 1134 x 629.
  ASSERT_EQ(form_->TextHeight(), 13);
  // The three parts fill the client height without a gap: 65 + 495 = 560, where Panel2 begins, and
  // 560 + 69 = 629.
  EXPECT_EQ(PlaceOf(form_->Panel1), (Rect{0, 0, 1134, 65}));
  EXPECT_EQ(PlaceOf(form_->lvResult), (Rect{0, 65, 1134, 495}));
  EXPECT_EQ(PlaceOf(form_->Panel2), (Rect{0, 560, 1134, 69}));
  EXPECT_EQ(PlaceOf(form_->ledKeyword), (Rect{96, 24, 273, 21}));
  EXPECT_EQ(PlaceOf(form_->Button1), (Rect{400, 24, 137, 25}));
  // Sized to its text, 3 pixels left of the box and centred on its 21 pixels.
  const Rect label = PlaceOf(form_->ledKeywordLabel);
  // The label's right edge is pinned at 93, whatever its width. A label 13 pixels high would have
  // its top at 24 + (21 - 13) / 2 = 28.
  EXPECT_EQ(label.left + label.width, 96 - 3);
  EXPECT_EQ(label.top, 24 + (21 - label.height) / 2);
  for (auto [control, left] :
       {std::pair{form_->Label1, 56}, {form_->Label2, 272}, {form_->Label3, 456}}) {
    const Rect at = PlaceOf(control);
    EXPECT_EQ(at.left, left);
    EXPECT_EQ(at.top, 16);
    // The width follows from the text and font, so only its being there is checked.
    EXPECT_GT(at.width, 0);
  }
  EXPECT_EQ(ColumnWidth(0), 180);
  // The URL column takes what the title column leaves of the list's client width, so the two fill
  // it exactly.
  EXPECT_EQ(ColumnWidth(1), ClientWidth(form_->lvResult) - ColumnWidth(0));
}

TEST_F(MainFormTest, ResizingStretchesPanelsAndListAndKeepsTheRestInPlace) {
  const Rect box = PlaceOf(form_->ledKeyword);
  const Rect button = PlaceOf(form_->Button1);
  const Rect link = PlaceOf(form_->Label2);
  // Outer sizes, one below and one above the designed 1142 x 656, so both shrinking and growing
  // are tried.
  for (auto [width, height] : {std::pair{800, 400}, {1400, 900}}) {
    SetWindowPos(form_->Window(), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
    RECT client;
    GetClientRect(form_->Window(), &client);
    EXPECT_EQ(PlaceOf(form_->Panel1).width, client.right);
    EXPECT_EQ(PlaceOf(form_->Panel1).height, 65);
    EXPECT_EQ(PlaceOf(form_->Panel2).height, 69);
    // Panel2 keeps its height and clings to the bottom. With the frame taking 27, an outer height
    // of 400 leaves 373, so the panel starts at 304 and the list between the panels gets 239.
    EXPECT_EQ(PlaceOf(form_->Panel2).top + PlaceOf(form_->Panel2).height, client.bottom);
    EXPECT_EQ(PlaceOf(form_->lvResult).width, client.right);
    EXPECT_EQ(ColumnWidth(1), ClientWidth(form_->lvResult) - ColumnWidth(0));
    EXPECT_EQ(PlaceOf(form_->ledKeyword), box);
    EXPECT_EQ(PlaceOf(form_->Button1), button);
    EXPECT_EQ(PlaceOf(form_->Label2), link);
  }
}

TEST_F(MainFormTest, UrlColumnFollowsTheTitleColumnsWidth) {
  // One width above the initial 180 and one below it, so the URL column has to shrink first and
  // then grow.
  for (int title_width : {300, 40}) {
    SendMessageA(form_->lvResult, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(title_width, 0));
    EXPECT_EQ(ColumnWidth(0), title_width);
    EXPECT_EQ(ColumnWidth(1), ClientWidth(form_->lvResult) - title_width);
  }
}

TEST_F(MainFormTest, PressingTheButtonListsTheRowsFetchedOnAnotherThread) {
  // Spaces at both ends are dropped and the inner one becomes %20. The plus must become %2B, since
  // a bare plus in a query commonly reads as a space. The Chinese characters go out as plain GBK
  // bytes.
  Type("  西昌 a+b ");
  Press();
  ASSERT_EQ(addresses_.size(), 1u);
  EXPECT_EQ(addresses_[0], kTestPrefix + Gbk("西昌%20a%2Bb"));
  // The fetch has a thread of its own, though the press is still answered only after it ends.
  EXPECT_NE(fetch_threads_[0], std::this_thread::get_id());
  // Enabled all along: a disabled window would refuse the input made meanwhile,
  // which is kept for after the search instead.
  EXPECT_TRUE(form_enabled_during_fetch_);
  EXPECT_TRUE(IsWindowEnabled(form_->Window()));
  // The third result has a link without an address and is listed all the same.
  ASSERT_EQ(RowCount(), 3);
  // The <em> tags inside the title are gone and their text is kept.
  EXPECT_EQ(Cell(0, 0), Gbk("第一条 西昌"));
  EXPECT_EQ(Cell(0, 1), ByteText("http://one.example/1"));
  EXPECT_EQ(Cell(1, 1), ByteText("HTTPS://two.example/2"));
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(MainFormTest, TitleBeginningWithALineBreakShowsOnOneLine) {
  const ByteText url = "http://one.example/\xB0\xD9";  // ends in GBK bytes, handed over as they are
  // The line break's two characters become one space and the tab another. The leading space stays:
  // titles aren't trimmed here.
  form_->AppendRow(Gbk("\r\n百度\t一下"), url);
  ASSERT_EQ(RowCount(), 1);
  EXPECT_EQ(Cell(0, 0), Gbk(" 百度 一下"));
  EXPECT_EQ(Cell(0, 1), url);
  DoubleClickRow(0);
  EXPECT_EQ(opened_, std::vector<ByteText>{url});
}

TEST_F(MainFormTest, ListTipsShowCutTitlesWhole) {
  const auto style = SendMessageA(form_->lvResult, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0);
  // This style makes the list show a partly hidden title in full as a tip, which also needs a
  // tooltip control; the next check is for that.
  EXPECT_EQ(style & LVS_EX_LABELTIP, LVS_EX_LABELTIP);
  EXPECT_NE(SendMessageA(form_->lvResult, LVM_GETTOOLTIPS, 0, 0), 0);
}

TEST_F(MainFormTest, BlankKeywordFetchesNothingAndKeepsTheRows) {
  // A first search puts three rows in the list, so that keeping them can be told from having none.
  // The single address counted below is this search's.
  Type("x");
  Press();
  Type(" \t ");
  Press();
  EXPECT_EQ(addresses_.size(), 1u);
  EXPECT_EQ(RowCount(), 3);
}

// GBK has no 한: sent, it would go out as "a?b", a search for something else.
TEST_F(MainFormTest, KeywordGbkCannotHoldIsRefusedBeforeAnythingIsAsked) {
  Type("x");
  Press();
  SetWindowTextW(form_->ledKeyword, L"");
  // Sent as UTF-16 characters, because Type() converts to GBK and would lose 한 before the box ever
  // saw it.
  for (wchar_t unit : std::wstring(L"a한b")) SendMessageW(form_->ledKeyword, WM_CHAR, unit, 1);
  Press();
  ASSERT_EQ(boxes_.size(), 1u);
  // The message names the character by its code point, U+D55C, as GBK has no bytes to show it
  // with.
  EXPECT_EQ(GbkToUtf8(boxes_[0].text.View()),
            "关键词中的字符 U+D55C 不在 GBK 编码之内，无法发送给百度，请删去或换用其他字词.");
  EXPECT_EQ(boxes_[0].owner, ApplicationWindow());
  EXPECT_EQ(addresses_.size(), 1u);
  // Nothing was searched: the last search's rows and the typed text stay.
  EXPECT_EQ(RowCount(), 3);
  wchar_t text[16] = {};
  // Read back as UTF-16 for the same reason: a GBK copy couldn't hold the middle character.
  GetWindowTextW(form_->ledKeyword, text, 16);
  EXPECT_EQ(std::wstring(text), L"a한b");
}

TEST_F(MainFormTest, FailedFetchShowsTheStopBoxAndLeavesTheListEmpty) {
  // This successful search fills the list, so the empty list below shows that the failed one
  // cleared it.
  Type("x");
  Press();
  failure_ = ByteText("404 Not Found");
  Type(" keyword ");
  Press();
  ASSERT_EQ(boxes_.size(), 1u);
  // The failure's text gets a full stop in the box.
  EXPECT_EQ(boxes_[0].text, ByteText("404 Not Found."));
  EXPECT_EQ(boxes_[0].caption, ApplicationTitle());
  EXPECT_EQ(boxes_[0].owner, ApplicationWindow());
  // The form is disabled while the box is up, and enabled again once it is closed, as checked
  // below.
  EXPECT_FALSE(boxes_[0].form_enabled);
  EXPECT_EQ(RowCount(), 0);
  char text[32] = {};
  GetWindowTextA(form_->ledKeyword, text, sizeof text);
  // Blanks are dropped only from the keyword that is sent; the box keeps what was typed.
  EXPECT_EQ(ByteText(text), ByteText(" keyword "));
  EXPECT_TRUE(IsWindowEnabled(form_->Window()));
  // The next search must work as usual after a failed one.
  failure_.reset();
  Press();
  EXPECT_EQ(RowCount(), 3);
}

TEST_F(MainFormTest, DoubleClickOpensOnlyTheSelectedWebAddress) {
  DoubleClick(form_->lvResult, 300, 5);  // an empty list
  Type("x");
  Press();
  DoubleClick(form_->lvResult, 300, 200);  // below the rows, none selected
  EXPECT_TRUE(opened_.empty());
  // The same row twice must open twice. Its scheme is in capitals, so the test for a web address
  // can't depend on letter case.
  DoubleClickRow(1);
  DoubleClickRow(1);
  DoubleClickRow(2);  // its URL cell holds markup, not an address
  DoubleClickRow(0);
  // Four double-clicks on rows give three addresses, in click order: rows 1, 1 and 0. Row 2 adds
  // nothing and raises no error box.
  EXPECT_EQ(opened_, (std::vector<ByteText>{"HTTPS://two.example/2", "HTTPS://two.example/2",
                                            "http://one.example/1"}));
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(MainFormTest, KeysInTheListOpenNothing) {
  Type("x");
  Press();
  // A row with an address is selected and the list has the focus, so the keys have something they
  // could open.
  Select(0);
  SetFocus(form_->lvResult);
  PressKey(form_->Window(), VK_RETURN);
  PressKey(form_->Window(), VK_SPACE);
  EXPECT_TRUE(opened_.empty());
}

TEST_F(MainFormTest, MakerLinkOpensOnAClickReleasedOnIt) {
  const auto click = [](HWND label, LPARAM down, LPARAM up) {
    SendMessageA(label, WM_LBUTTONDOWN, MK_LBUTTON, down);
    SendMessageA(label, WM_LBUTTONUP, 0, up);
  };
  // Label1 and Label3 are plain text and ignore a full click.
  click(form_->Label1, MAKELPARAM(2, 2), MAKELPARAM(2, 2));
  click(form_->Label3, MAKELPARAM(2, 2), MAKELPARAM(2, 2));
  click(form_->Label2, MAKELPARAM(2, 2), MAKELPARAM(2000, 2));  // released outside
  EXPECT_TRUE(opened_.empty());
  // Press and release differ by a pixel and still count: both only have to fall on the label.
  click(form_->Label2, MAKELPARAM(2, 2), MAKELPARAM(3, 3));
  EXPECT_EQ(opened_, std::vector<ByteText>{MakerSiteAddress()});
}

TEST_F(MainFormTest, FailureInAHandlerIsShownAndTheWindowGoesOn) {
  // Takes the recorder's place for this test. The function it returns can be dropped, because
  // TearDown puts back the one saved in SetUp.
  ReplaceShellOpener([](const ByteText&) { throw Failure("List index out of bounds (0)"); });
  SendMessageA(form_->Label2, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  SendMessageA(form_->Label2, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  ASSERT_EQ(boxes_.size(), 1u);
  // Shown word for word, without the full stop a failed search gets. The exception stops at the
  // handler, so the window stays usable.
  EXPECT_EQ(boxes_[0].text, ByteText("List index out of bounds (0)"));
  EXPECT_TRUE(IsWindowEnabled(form_->Window()));
}

TEST_F(MainFormTest, MinimiseBoxMinimisesToTheTaskbarButtonAndRestoresWithIt) {
  // The command goes to the form, but the application window is the one that becomes iconic; the
  // form is merely hidden. Restoring therefore has to be asked of the application window.
  SendMessageA(form_->Window(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(IsIconic(ApplicationWindow()));
  EXPECT_FALSE(IsWindowVisible(form_->Window()));
  SendMessageA(ApplicationWindow(), WM_SYSCOMMAND, SC_RESTORE, 0);
  EXPECT_FALSE(IsIconic(ApplicationWindow()));
  EXPECT_TRUE(IsWindowVisible(form_->Window()));
}

TEST_F(MainFormTest, TabCyclesThroughBoxButtonAndList) {
  SetFocus(form_->ledKeyword);
  // Starting from the box, three presses come back to it, so nothing else is a stop in the cycle.
  const HWND expected[] = {form_->Button1, form_->lvResult, form_->ledKeyword};
  for (HWND next : expected) {
    PressKey(form_->Window(), VK_TAB);
    EXPECT_EQ(GetFocus(), next);
  }
}

TEST_F(MainFormTest, EnterSearchesOnlyFromTheButton) {
  // With a keyword present, a search that doesn't start can't be put down to a blank box.
  Type("x");
  SetFocus(form_->ledKeyword);
  PressKey(form_->Window(), VK_RETURN);
  SetFocus(form_->lvResult);
  PressKey(form_->Window(), VK_RETURN);
  // Dialog navigation turns Escape into a cancel command, which must not close this window.
  PressKey(form_->Window(), VK_ESCAPE);
  EXPECT_TRUE(addresses_.empty());
  EXPECT_TRUE(IsWindow(form_->Window()));
  SetFocus(form_->Button1);
  PressKey(form_->Window(), VK_RETURN);
  EXPECT_EQ(addresses_.size(), 1u);
}

}  // namespace
}  // namespace jichuan::win32

namespace jichuan::win32 {
namespace {

// A start-up show command and the state expected right after Show().
struct ShowCase {
  std::string name;
  int show_command;
  bool maximised;
  bool minimised;  // to the taskbar button: the application window
};

class MainFormShowTest : public testing::TestWithParam<ShowCase> {};

TEST_P(MainFormShowTest, StartUpShowCommandDecidesTheState) {
  MainForm form(kTestPrefix, [](const ByteText&) { return ByteText(); });
  form.Show(GetParam().show_command);
  EXPECT_EQ(IsWindowVisible(form.Window()) != FALSE, !GetParam().minimised);
  EXPECT_EQ(IsZoomed(form.Window()) != FALSE, GetParam().maximised);
  EXPECT_EQ(IsIconic(ApplicationWindow()) != FALSE, GetParam().minimised);
  // Brings back a form that started minimised; in the other cases the form must simply still be
  // visible.
  ShowWindow(ApplicationWindow(), SW_RESTORE);
  EXPECT_TRUE(IsWindowVisible(form.Window()));
  EXPECT_FALSE(IsIconic(form.Window()));
  // Only a normal window has the designed place to compare: left edge 192, width 1142.
  if (!GetParam().maximised && !GetParam().minimised) {
    RECT outer;
    GetWindowRect(form.Window(), &outer);
    EXPECT_EQ(outer.left, 192);
    EXPECT_EQ(outer.right - outer.left, 1142);
  }
}

// SW_MINIMIZE and SW_HIDE are expected to open a normal visible window. Of the commands tried
// here, only SW_SHOWMINNOACTIVE starts minimised.
INSTANTIATE_TEST_SUITE_P(
    Cases, MainFormShowTest,
    testing::Values(ShowCase{"Maximized", SW_SHOWMAXIMIZED, true, false},
                    ShowCase{"MinimizedWithoutActivation", SW_SHOWMINNOACTIVE, false, true},
                    ShowCase{"Default", SW_SHOWDEFAULT, false, false},
                    ShowCase{"PlainMinimizeOpensNormal", SW_MINIMIZE, false, false},
                    ShowCase{"Hide", SW_HIDE, false, false}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace jichuan::win32

namespace jichuan::win32 {
namespace {

// `control`'s place in the client area of `window`, an ancestor.
RECT PlaceWithin(HWND window, HWND control) {
  RECT place;
  GetWindowRect(control, &place);
  // A null source window means screen coordinates; both corners are converted at once.
  MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&place), 2);
  return place;
}

bool Holds(const RECT& outer, const RECT& inner) {
  // Touching edges count as inside, so a panel exactly as wide as the client area passes.
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// The width of `control`'s text drawn in its own font.
int TextWidthOf(HWND control) {
  wchar_t text[128] = {};
  const int length = GetWindowTextW(control, text, 128);
  const HDC dc = GetDC(control);
  // A device context doesn't start out with the control's font, so that font is selected before
  // measuring, and the old one is put back before the context is released.
  const HGDIOBJ old =
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32W(dc, text, length, &size);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return size.cx;
}

// The settings used are multiples of the standard 96: 120 is 125%, 144 is 150% and 192 is 200%.
struct DpiCase {
  std::string name;
  int dpi;
};

class MainFormDpiTest : public testing::TestWithParam<DpiCase> {};

TEST_P(MainFormDpiTest, MovedToAScreenOfThisSettingNothingIsCutOff) {
  MainForm form(kTestPrefix, [](const ByteText&) { return ByteText(); });
  form.Show(SW_SHOWNORMAL);
  // The system suggests the old size: the layout must make room itself.
  RECT suggested;
  GetWindowRect(form.Window(), &suggested);
  const int dpi = GetParam().dpi;
  // The message carries the new setting for both axes and a suggested window rectangle. Sending it
  // directly tries each setting without needing such a screen.
  SendMessageW(form.Window(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
               reinterpret_cast<LPARAM>(&suggested));

  RECT outer;
  GetWindowRect(form.Window(), &outer);
  // At 96 nothing may change. At a higher setting the text must grow while the top left corner
  // stays where the suggestion put it; the exact size is left open.
  if (dpi == 96) {
    EXPECT_EQ(form.TextHeight(), 13);
    EXPECT_EQ((Rect{outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top}),
              (Rect{192, 107, 1142, 656}));
  } else {
    EXPECT_GT(form.TextHeight(), 13);
    EXPECT_EQ(outer.left, 192);
    EXPECT_EQ(outer.top, 107);
  }
  RECT client;
  GetClientRect(form.Window(), &client);
  for (HWND control : {form.Panel1, form.lvResult, form.Panel2}) {
    EXPECT_TRUE(Holds(client, PlaceWithin(form.Window(), control))) << control;
  }
  // Each control is paired with the panel it sits in, since a panel clips what reaches past its
  // edges.
  const std::pair<HWND, HWND> in_panels[] = {
      {form.Panel1, form.ledKeywordLabel}, {form.Panel1, form.ledKeyword},
      {form.Panel1, form.Button1},         {form.Panel2, form.Label1},
      {form.Panel2, form.Label2},          {form.Panel2, form.Label3}};
  for (auto [panel, control] : in_panels) {
    RECT panel_client;
    GetClientRect(panel, &panel_client);
    EXPECT_TRUE(Holds(panel_client, PlaceWithin(panel, control))) << control;
  }
  // Controls with fixed texts: each must be at least as wide as its text in its current font. The
  // keyword box is left out, as its text is the user's.
  for (HWND label : {form.ledKeywordLabel, form.Button1, form.Label1, form.Label2, form.Label3}) {
    RECT label_client;
    GetClientRect(label, &label_client);
    EXPECT_LE(TextWidthOf(label), label_client.right) << label;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, MainFormDpiTest,
                         testing::Values(DpiCase{"Dpi96", 96}, DpiCase{"Dpi120", 120},
                                         DpiCase{"Dpi144", 144}, DpiCase{"Dpi192", 192}),
                         [](const auto& info) { return info.param.name; });

TEST(MainFormDpiAwarenessTest, ProgramFollowsEachScreensOwnSetting) {
  // Looked up: the calls are newer than the oldest system the program runs on.
  const HMODULE user32 = GetModuleHandleA("user32.dll");
  using ThreadContext = DPI_AWARENESS_CONTEXT(WINAPI*)();
  using AwarenessOf = int(WINAPI*)(DPI_AWARENESS_CONTEXT);
  const auto thread_context = reinterpret_cast<ThreadContext>(
      reinterpret_cast<void*>(GetProcAddress(user32, "GetThreadDpiAwarenessContext")));
  const auto awareness_of = reinterpret_cast<AwarenessOf>(
      reinterpret_cast<void*>(GetProcAddress(user32, "GetAwarenessFromDpiAwarenessContext")));
  // Asserted, because both pointers are called below.
  ASSERT_NE(thread_context, nullptr);
  ASSERT_NE(awareness_of, nullptr);
  // The value of DPI_AWARENESS_PER_MONITOR_AWARE; 1 would mean one setting for the whole system
  // and 0 none.
  constexpr int kPerMonitorAware = 2;
  EXPECT_EQ(awareness_of(thread_context()), kPerMonitorAware);
}

}  // namespace
}  // namespace jichuan::win32
