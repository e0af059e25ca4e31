/*
 * Drives TForm1 as a user would, with clicks, keys, drags and double-clicks, and checks what the
 * window then shows, asks for or opens. A new form with a fake page fetch is made before each
 * test; tests about waiting replace it with one that has a slow fetch, or none and a scripted
 * local server to talk to. Recorders collect the error boxes and the opened addresses. Handlers
 * are queued, so RunHandlers stands between an input and the check of its effect.
 */
#include "app/Unit1.h"

#include <qpa/qwindowsysteminterface.h>
#include <QCursor>
#include <QHeaderView>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolTip>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/gbk_qstring.h"
#include "desktop/maker_contact.h"
#include "desktop/row_display.h"
#include "search/code_page.h"
#include "search/failure.h"
#include "tests/app_test_support.h"
#include "tests/scripted_server.h"

using jichuan::ByteText;
using jichuan::test_support::Bytes;
using jichuan::test_support::ErrorBoxRecorder;
using jichuan::test_support::OpenerRecorder;
using jichuan::test_support::ToQByteArray;

namespace {

const ByteText kTestPrefix = "http://search.test/s?ie=gbk&wd=";

// Three results in UTF-8, as the search engine sends them.
const char kPage[] =
    "<html><body>"
    "<h3 class=\"t\"><a href=\"http://one.example/1\">第一条 <em>西昌</em></a></h3>"
    "<h3 class=\"t\"><a href=\"https://two.example/2\">Second</a></h3>"
    "<h3 class=\"t\"><a>no link</a></h3>"
    "</body></html>";

// Stands in for the page fetch: records the addresses, answers with a page or
// a failure.
struct FakeFetch {
  // The function returned holds a pointer to this object, so the object must stay where it is for
  // as long as a form may fetch. `page` and `failure` are read at each call, which lets a test
  // change the answer after the form is built.
  std::vector<ByteText> addresses;
  ByteText page = kPage;
  std::optional<ByteText> failure;

  jichuan::FetchPageFunction Function() {
    return [this](const ByteText& address) {
      addresses.push_back(address);
      // The address is recorded before the throw, so failed fetches count as asked too.
      if (failure) throw jichuan::Failure(*failure);
      return page;
    };
  }
};

// A fetch that takes `delay` and counts how many run at once.
struct SlowFetch {
  // The counters are atomic because a fetch may run on another thread than the test that reads
  // them.
  std::chrono::milliseconds delay{300};
  std::atomic<int> running{0};
  std::atomic<int> most_at_once{0};
  std::atomic<int> fetches{0};

  jichuan::FetchPageFunction Function() {
    return [this](const ByteText&) {
      // If a second fetch started while one was sleeping, it would get 2 here and most_at_once
      // would show it.
      const int now = ++running;
      if (now > most_at_once) most_at_once = now;
      std::this_thread::sleep_for(delay);
      --running;
      // Counted at the end of the fetch, so waiting for a number of fetches waits until they are
      // done.
      ++fetches;
      return ByteText(kPage);
    };
  }
};

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int Paints() const { return paints_; }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints_;
    // Returning false passes the event on; the widget still paints.
    return false;
  }

 private:
  int paints_ = 0;
};

// A reply that comes `pause` after the request: the head at once, the page after.
jichuan::test_support::ScriptedReply SlowReply(std::chrono::milliseconds pause) {
  // The length in the head is the body's size in bytes. The head arrives at once, so the client
  // knows that a page is still to come and goes on waiting through the pause.
  const std::string body = kPage;
  return {{"HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\n\r\n",
           body},
          pause};
}

// A reply with the page at once.
jichuan::test_support::ScriptedReply QuickReply() {
  return SlowReply(std::chrono::milliseconds(0));
}

// Input as the user makes it: through the window system's queue, which a
// waiting search holds back, not straight into a widget as QTest sends it.
// `step` is "type TEXT", "key NAME" (Tab, Backtab, Space) or "click OBJECT".
void MakeInput(QWidget& form, const QString& step) {
  using Delivery = QWindowSystemInterface::AsynchronousDelivery;
  // The form must have been shown, since a widget has no window handle before that.
  QWindow* window = form.windowHandle();
  // "click ledKeyword" splits into "click" and "ledKeyword"; "type zz" leaves "zz", which makes
  // two strokes.
  const QString what = step.section(QLatin1Char(' '), 0, 0);
  const QString rest = step.section(QLatin1Char(' '), 1);
  const auto stroke = [window](int key, Qt::KeyboardModifiers modifiers, const QString& text) {
    // Asynchronous delivery only puts the event into the queue. Press and release go in together,
    // and steps made one after another keep their order.
    QWindowSystemInterface::handleKeyEvent<Delivery>(window, QEvent::KeyPress, key, modifiers,
                                                     text);
    QWindowSystemInterface::handleKeyEvent<Delivery>(window, QEvent::KeyRelease, key, modifiers,
                                                     text);
  };
  if (what == "type") {
    // Works for the letters a to z only: 'z' is 25 after 'a', and Key_A + 25 is Key_Z.
    for (QChar letter : rest) stroke(Qt::Key_A + (letter.unicode() - 'a'), {}, letter);
  } else if (step == "key Tab") {
    stroke(Qt::Key_Tab, {}, QStringLiteral("\t"));
  } else if (step == "key Backtab") {
    stroke(Qt::Key_Backtab, Qt::ShiftModifier, QString());
  } else if (step == "key Space") {
    stroke(Qt::Key_Space, {}, QStringLiteral(" "));
  } else if (what == "click") {
    auto* target = form.findChild<QWidget*>(rest);
    // These checks return from this function alone. The test is marked as failed, but the caller
    // goes on to its next step.
    QVERIFY2(target != nullptr, qPrintable(step));
    // The event goes to the top-level window, not to the widget, so the point is given in the
    // form's coordinates and Qt finds the widget under it.
    const QPoint local = target->mapTo(&form, target->rect().center());
    const QPoint global = form.mapToGlobal(local);
    QWindowSystemInterface::handleMouseEvent<Delivery>(window, local, global, Qt::LeftButton,
                                                       Qt::LeftButton, QEvent::MouseButtonPress);
    // The button state is the one after the event: the left button is held after the press, and
    // none after the release.
    QWindowSystemInterface::handleMouseEvent<Delivery>(window, local, global, Qt::NoButton,
                                                       Qt::LeftButton, QEvent::MouseButtonRelease);
  } else {
    QFAIL(qPrintable(step));
  }
}

// The keyword of the search that connection `index` of `server` carried.
QString SearchedKeyword(const jichuan::test_support::ScriptedServer& server, int index) {
  // In "GET /s?wd=ipz HTTP/1.1" the "wd=" stands at 7, so the keyword starts at 10 and ends before
  // the space at 13: "ipz". It is returned as sent, without undoing any escapes, which is enough
  // for the plain letters used here.
  const std::string request = server.Received(index);
  const size_t start = request.find("wd=") + 3;
  return QString::fromStdString(request.substr(start, request.find(' ', start) - start));
}

QString Cell(const TForm1& form, int row, int column) {
  const jichuan::ResultModel& rows = form.lvResult->Rows();
  return rows.data(rows.index(row, column)).toString();
}

QByteArray Gbk(const char* utf8) { return QByteArray(jichuan::Utf8ToGbk(utf8).c_str()); }

// A saved real result page, as the search engine sent it; empty when missing.
ByteText SavedPage(const char* name) {
  // A missing file gives a stream that is at its end from the start, hence the empty text.
  std::ifstream file(std::string(JICHUAN_SERP_FIXTURES) + "/" + name, std::ios::binary);
  return ByteText(std::string(std::istreambuf_iterator<char>(file), {}));
}

}  // namespace

class WindowTest : public QObject {
  Q_OBJECT

 private:
  // Declared before form_, so it is destroyed after the form whose fetch function points to it.
  FakeFetch fetch_;
  std::unique_ptr<TForm1> form_;

  // A shown, active window with `rows` (title, URL) already listed.
  void ShowWithRows(const std::vector<std::pair<QByteArray, QByteArray>>& rows = {}) {
    // The rows go straight into the model, without a search, so a test can start with a filled
    // list and no address recorded.
    form_->show();
    form_->activateWindow();  // with no window manager (Xvfb) nothing else activates it
    // Key presses and focus checks need the active window. A failure here returns from this helper
    // only, not from the test.
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    for (const auto& [title, url] : rows)
      form_->lvResult->Rows().AppendRow(Bytes(title), Bytes(url));
  }

  // The centre of a row in the list's viewport.
  QPoint RowCentre(int row) const {
    // The centre of the URL cell stands for the row. The point is in the viewport's coordinates,
    // so it is the viewport that has to receive the mouse events.
    return form_->lvResult->visualRect(form_->lvResult->Rows().index(row, 1)).center();
  }

 private slots:
  void init() {
    // The fake is assigned anew in place, which drops the addresses, page and failure of the test
    // before and keeps the address the new form's function will point to.
    fetch_ = FakeFetch();
    form_ = std::make_unique<TForm1>(kTestPrefix, fetch_.Function());
  }
  void cleanup() { form_.reset(); }

  void StartState() {
    ShowWithRows();
    TForm1& form = *form_;
    QCOMPARE(form.windowTitle(), QStringLiteral("霁川商业情报搜集系统"));
    QCOMPARE(form.size(), QSize(1134, 629));
    QCOMPARE(form.pos(), QPoint(192, 107));
    QVERIFY(!form.windowIcon().isNull());
    QVERIFY(form.ledKeyword->text().isEmpty());
    // The keyword box has the focus without any click, so the user can type at once.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form.ledKeyword));
    QCOMPARE(form.lvResult->Rows().rowCount(), 0);
    QVERIFY(form.lvResult->horizontalHeader()->isVisible());
    QVERIFY(!form.lvResult->verticalHeader()->isVisible());
    QCOMPARE(form.Button1->text(), QStringLiteral("抓取最新情报"));
    // A default button would be pressed by Enter from elsewhere in the window; the key tests below
    // rely on this too.
    QVERIFY(!form.Button1->isDefault());
    QCOMPARE(form.ledKeyword->EditLabel()->text(), QStringLiteral("关键词："));
    QCOMPARE(form.Label1->text(), QStringLiteral("如遇软件问题请进官网："));
    QCOMPARE(form.Label2->text(), jichuan::ToDisplayText(jichuan::MakerHost()));
    QCOMPARE(form.Label3->text(), QStringLiteral("，或加QQ：") +
                                      jichuan::ToDisplayText(jichuan::MakerMessengerNumber()));
    // The window is to have no menu, tool or status bar at all, not merely hidden ones.
    QVERIFY(form.findChildren<QMenuBar*>().isEmpty());
    QVERIFY(form.findChildren<QToolBar*>().isEmpty());
    QVERIFY(form.findChildren<QStatusBar*>().isEmpty());
  }

  void ControlsStandAtTheirPlaces_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("place");  // for self-sizing labels only the top-left counts
    // The three bands fill the form's height of 629: Panel1 takes 65, the list 495 and Panel2
    // starts at 560 with 69.
    QTest::newRow("Panel1") << "Panel1"
                            << "Form1" << QRect(0, 0, 1134, 65);
    QTest::newRow("ledKeyword") << "ledKeyword"
                                << "Panel1" << QRect(96, 24, 273, 21);
    QTest::newRow("Button1") << "Button1"
                             << "Panel1" << QRect(400, 24, 137, 25);
    QTest::newRow("lvResult") << "lvResult"
                              << "Form1" << QRect(0, 65, 1134, 495);
    QTest::newRow("Panel2") << "Panel2"
                            << "Form1" << QRect(0, 560, 1134, 69);
    QTest::newRow("Label1") << "Label1"
                            << "Panel2" << QRect(56, 16, 0, 0);
    QTest::newRow("Label2") << "Label2"
                            << "Panel2" << QRect(272, 16, 0, 0);
    QTest::newRow("Label3") << "Label3"
                            << "Panel2" << QRect(456, 16, 0, 0);
  }
  void ControlsStandAtTheirPlaces() {
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, place);
    ShowWithRows();
    // The controls are looked up by object name, so these names are part of what is tested.
    auto* control = form_->findChild<QWidget*>(name);
    QVERIFY(control != nullptr);
    QCOMPARE(control->parentWidget()->objectName(), parent);
    // The label rows give a size of 0 by 0, which makes the rectangle empty. Their own size
    // depends on the font, so only the position is compared.
    if (place.isEmpty()) {
      QCOMPARE(control->pos(), place.topLeft());
    } else {
      QCOMPARE(control->geometry(), place);
    }
  }

  void EachControlHasItsFont_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<bool>("underlined");
    QTest::newRow("window") << "Form1" << 11 << false;
    QTest::newRow("keyword box") << "ledKeyword" << 11 << false;
    QTest::newRow("keyword label") << "EditLabel" << 11 << false;
    QTest::newRow("fetch button") << "Button1" << 11 << false;
    QTest::newRow("result list") << "lvResult" << 13 << false;
    QTest::newRow("result list's column captions") << "lvResult header" << 13 << false;
    QTest::newRow("Label1") << "Label1" << 19 << false;
    QTest::newRow("Label2") << "Label2" << 19 << true;
    QTest::newRow("Label3") << "Label3" << 19 << false;
  }
  void EachControlHasItsFont() {
    QFETCH(QString, name);
    QFETCH(int, pixels);
    QFETCH(bool, underlined);
    // findChild searches below the form, so it cannot return the form itself, and "lvResult
    // header" is a name of this table, not an object's. These two are picked by hand.
    QWidget* control = name == "Form1"             ? form_.get()
                       : name == "lvResult header" ? form_->lvResult->horizontalHeader()
                                                   : form_->findChild<QWidget*>(name);
    QVERIFY(control != nullptr);
    QCOMPARE(control->font().pixelSize(), pixels);
    QCOMPARE(control->font().underline(), underlined);
    // The font that really draws must hold Chinese, or the captions show as boxes.
    QVERIFY(QFontMetrics(control->font()).inFontUcs4(U'霁'));
  }

  void LinkIsBlue() {
    QCOMPARE(form_->Label2->palette().color(QPalette::WindowText), QColor(0, 0, 255));
  }

  void ResultListSettings() {
    jichuan::ResultList& list = *form_->lvResult;
    QCOMPARE(list.selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(list.selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(list.editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(list.showGrid());
    QVERIFY(!list.isSortingEnabled());
    // Clicking a caption neither sorts nor selects, though the divider between the columns can
    // still be dragged.
    QVERIFY(!list.horizontalHeader()->sectionsClickable());
    QCOMPARE(list.Rows().headerData(0, Qt::Horizontal).toString(), QStringLiteral("标题"));
    QCOMPARE(list.Rows().headerData(1, Qt::Horizontal).toString(), QStringLiteral("URL"));
  }

  // The focus starts in the keyword box. Three presses go round to it again, and the fourth shows
  // that the round begins anew at the button.
  void TabWalksKeywordButtonListAndBack() {
    ShowWithRows({{"t", "http://t"}});
    const std::vector<QWidget*> order = {form_->Button1, form_->lvResult, form_->ledKeyword,
                                         form_->Button1};
    for (QWidget* next : order) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      jichuan::test_support::RunHandlers();
      QCOMPARE(QApplication::focusWidget(), next);
    }
  }

  void FirstMoveKeyInTheListSelects_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("clicked");  // the row clicked before tabbing away and back; -1: none
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("selected");  // -1: none
    const int down = Qt::Key_Down;
    QTest::newRow("first Down: row 0") << 5 << -1 << QList<int>{down} << 0;
    QTest::newRow("second Down: row 1") << 5 << -1 << QList<int>{down, down} << 1;
    QTest::newRow("first Home: row 0") << 5 << -1 << QList<int>{int(Qt::Key_Home)} << 0;
    QTest::newRow("first End: the last row") << 5 << -1 << QList<int>{int(Qt::Key_End)} << 4;
    QTest::newRow("Down after a clicked row: the next row") << 5 << 2 << QList<int>{down} << 3;
    QTest::newRow("Home after a clicked row: row 0")
        << 5 << 3 << QList<int>{int(Qt::Key_Home)} << 0;
    QTest::newRow("End after a clicked row: the last row")
        << 5 << 1 << QList<int>{int(Qt::Key_End)} << 4;
    QTest::newRow("Down in an empty list: nothing") << 0 << -1 << QList<int>{down} << -1;
  }
  // The list is entered by Tab from the button, as a click into it would select a row by itself.
  // With no row clicked before, the first move key has to choose one; after a clicked row it moves
  // on from there, so Down after row 2 gives row 3.
  void FirstMoveKeyInTheListSelects() {
    QFETCH(int, rows);
    QFETCH(int, clicked);
    QFETCH(QList<int>, keys);
    QFETCH(int, selected);
    // All rows are equal, as only their positions matter here.
    ShowWithRows(std::vector<std::pair<QByteArray, QByteArray>>(size_t(rows), {"t", "http://t"}));
    if (clicked >= 0) {
      QTest::mouseClick(form_->lvResult->viewport(), Qt::LeftButton, {}, RowCentre(clicked));
    }
    form_->Button1->setFocus();
    QTest::keyClick(form_->Button1, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form_->lvResult));
    for (int key : keys) QTest::keyClick(form_->lvResult, Qt::Key(key));
    const std::optional<int> row = form_->lvResult->SelectedRow();
    // "No row selected" is an empty optional, and -1 stands for it in the table.
    QCOMPARE(row.value_or(-1), selected);
  }

  void KeysPressTheFetchButtonOnlyWhenItHasTheFocus_data() {
    QTest::addColumn<QString>("focused");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("searches");
    QTest::newRow("Enter in the keyword box: nothing") << "ledKeyword" << int(Qt::Key_Return) << 0;
    QTest::newRow("keypad Enter in the keyword box: nothing")
        << "ledKeyword" << int(Qt::Key_Enter) << 0;
    QTest::newRow("Escape in the keyword box: nothing") << "ledKeyword" << int(Qt::Key_Escape) << 0;
    QTest::newRow("Enter on the button: a search") << "Button1" << int(Qt::Key_Return) << 1;
    QTest::newRow("keypad Enter on the button: a search") << "Button1" << int(Qt::Key_Enter) << 1;
    QTest::newRow("Space on the button: a search") << "Button1" << int(Qt::Key_Space) << 1;
    QTest::newRow("Escape on the button: nothing") << "Button1" << int(Qt::Key_Escape) << 0;
    QTest::newRow("Enter in the list: nothing") << "lvResult" << int(Qt::Key_Return) << 0;
    QTest::newRow("Space in the list: nothing") << "lvResult" << int(Qt::Key_Space) << 0;
  }
  // A row with a URL is selected and a keyword is set, so a key that did search or open would have
  // something to work on. An empty result therefore means that the key was ignored.
  void KeysPressTheFetchButtonOnlyWhenItHasTheFocus() {
    QFETCH(QString, focused);
    QFETCH(int, key);
    QFETCH(int, searches);
    OpenerRecorder opener;
    ShowWithRows({{"t", "http://t"}});
    form_->lvResult->selectRow(0);
    form_->ledKeyword->setText(QStringLiteral("西昌"));
    auto* target = form_->findChild<QWidget*>(focused);
    target->setFocus();
    QTest::keyClick(target, Qt::Key(key));
    jichuan::test_support::RunHandlers();
    QCOMPARE(int(fetch_.addresses.size()), searches);
    // Escape closes a dialog by default; this window must stay open.
    QVERIFY(form_->isVisible());
    QVERIFY(opener.Opened().empty());
  }

  void ResizingStretchesTheListOnly_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("narrower and shorter") << QSize(700, 300);
    QTest::newRow("wider and taller") << QSize(1600, 1000);
    QTest::newRow("little wider than the title column") << QSize(260, 400);
  }
  // The panels keep their heights of 65 and 69 and the list takes the rest: 134 less than the
  // window, so 166 at a height of 300.
  void ResizingStretchesTheListOnly() {
    QFETCH(QSize, size);
    std::vector<std::pair<QByteArray, QByteArray>> rows(200, {"t", "http://t"});
    ShowWithRows(rows);  // enough rows for a vertical scroll bar
    form_->resize(size);
    // Lets the events queued by the resize run before the places are read.
    QTest::qWait(0);
    QCOMPARE(form_->Panel1->geometry(), QRect(0, 0, size.width(), 65));
    QCOMPARE(form_->Panel2->geometry(), QRect(0, size.height() - 69, size.width(), 69));
    QCOMPARE(form_->lvResult->geometry(), QRect(0, 65, size.width(), size.height() - 134));
    QCOMPARE(form_->ledKeyword->pos(), QPoint(96, 24));
    QCOMPARE(form_->Button1->pos(), QPoint(400, 24));
    QCOMPARE(form_->Label2->pos(), QPoint(272, 16));
    QHeaderView& columns = *form_->lvResult->horizontalHeader();
    QCOMPARE(columns.sectionSize(0), 180);
    // The viewport's width is what the scroll bar leaves free, so it and not the window's width is
    // what the columns share.
    const int client_width = form_->lvResult->viewport()->width();
    // The title column keeps its 180 and the URL column takes what is left, but not less than 0
    // where the viewport is narrower than the titles.
    QCOMPARE(columns.sectionSize(1), std::max(0, client_width - 180));
  }

  void DraggingTheDividerSizesTheTitleColumn_data() {
    QTest::addColumn<int>("dropped_at");  // where the divider is let go, in header pixels
    QTest::addColumn<int>("title_width");
    QTest::newRow("wider") << 420 << 420;
    QTest::newRow("narrower") << 60 << 60;
  }
  // The first column starts at 0 in the header, so the place where the divider is dropped is the
  // new title width: let go at 420, the column grows from 180 to 420.
  void DraggingTheDividerSizesTheTitleColumn() {
    QFETCH(int, dropped_at);
    QFETCH(int, title_width);
    ShowWithRows({{"t", "http://t"}});
    QHeaderView& columns = *form_->lvResult->horizontalHeader();
    QWidget* header = columns.viewport();
    const int divider = columns.sectionViewportPosition(1);
    QCOMPARE(divider, 180);
    QTest::mousePress(header, Qt::LeftButton, {}, QPoint(divider, 5));
    QTest::mouseMove(header, QPoint(dropped_at, 5));
    QTest::mouseRelease(header, Qt::LeftButton, {}, QPoint(dropped_at, 5));
    QCOMPARE(columns.sectionSize(0), title_width);
    // The URL column gives or takes the difference, so the two still fill the viewport exactly.
    QCOMPARE(columns.sectionSize(1), form_->lvResult->viewport()->width() - title_width);
    // The URL column goes on following the window's width.
    form_->resize(900, 500);
    QTest::qWait(0);
    QCOMPARE(columns.sectionSize(0), title_width);
    QCOMPARE(columns.sectionSize(1), form_->lvResult->viewport()->width() - title_width);
  }

  void CutOffCellsShowTheirWholeTextOnHover_data() {
    QTest::addColumn<QByteArray>("title");
    QTest::addColumn<QByteArray>("url");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("tip");  // empty: no tip shows
    const QByteArray long_title =
        Gbk("西昌邛海泸山风景名胜区旅游攻略：交通、门票、住宿与美食全指南");
    // 300 letters do not fit the URL column even though it is the wide one.
    const QByteArray long_url = "https://www.example.com/" + QByteArray(300, 'a');
    QTest::newRow("cut-off title")
        << long_title << QByteArray("http://t") << 0
        << QString::fromStdString(jichuan::GbkToUtf8(long_title.toStdString()));
    QTest::newRow("whole title") << QByteArray("Short") << QByteArray("http://t") << 0 << QString();
    QTest::newRow("cut-off URL") << QByteArray("t") << long_url << 1 << QString(long_url);
    QTest::newRow("whole URL") << QByteArray("t") << QByteArray("http://t") << 1 << QString();
    // Measured as the one line it shows, the tip keeps the title's own breaks.
    const QByteArray broken_long_title = "\n        " + long_title + "\n        ";
    QTest::newRow("cut-off title beginning with a line break")
        << broken_long_title << QByteArray("http://t") << 0
        << QString::fromStdString(jichuan::GbkToUtf8(broken_long_title.toStdString()));
    QTest::newRow("whole title beginning with a line break")
        << QByteArray("\n  Short\n  ") << QByteArray("http://t") << 0 << QString();
  }
  // A tip is expected only for a cell whose text is cut off. The help event is sent directly,
  // which spares the wait for the pointer to rest on the cell.
  void CutOffCellsShowTheirWholeTextOnHover() {
    QFETCH(QByteArray, title);
    QFETCH(QByteArray, url);
    QFETCH(int, column);
    QFETCH(QString, tip);
    ShowWithRows({{title, url}});
    QToolTip::hideText();
    // A tip goes away only after a moment, and one left over from the row before would be taken
    // for this one's.
    QTRY_VERIFY(!QToolTip::isVisible());
    jichuan::ResultList& list = *form_->lvResult;
    const QPoint place = list.visualRect(list.Rows().index(0, column)).center();
    // The event carries the point twice: in the viewport, to find the cell, and on the screen, to
    // place the tip.
    QHelpEvent hover(QEvent::ToolTip, place, list.viewport()->mapToGlobal(place));
    QApplication::sendEvent(list.viewport(), &hover);
    QCOMPARE(QToolTip::isVisible(), !tip.isEmpty());
    if (!tip.isEmpty()) QCOMPARE(QToolTip::text(), tip);
  }

  // The blanks at both ends are dropped, the inner space becomes %20 and the plus sign %2B, while
  // the Chinese characters go out as plain GBK bytes. The box keeps the text as typed.
  void SearchFillsRowsInPageOrder() {
    ShowWithRows({{"old", "http://old"}});
    form_->ledKeyword->setText(QStringLiteral("  西昌 a+b "));
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    jichuan::test_support::RunHandlers();
    QCOMPARE(fetch_.addresses.size(), size_t{1});
    QCOMPARE(ToQByteArray(fetch_.addresses[0]),
             ToQByteArray(kTestPrefix) + Gbk("西昌") + "%20a%2Bb");
    // The old row is gone and the heading without a link has a row too, which makes 3.
    QCOMPARE(form_->lvResult->Rows().rowCount(), 3);
    QCOMPARE(Cell(*form_, 0, 0), QStringLiteral("第一条 西昌"));
    QCOMPARE(Cell(*form_, 0, 1), QStringLiteral("http://one.example/1"));
    QCOMPARE(Cell(*form_, 1, 0), QStringLiteral("Second"));
    QCOMPARE(Cell(*form_, 1, 1), QStringLiteral("https://two.example/2"));
    QCOMPARE(Cell(*form_, 2, 0), QStringLiteral("no link"));
    QCOMPARE(form_->ledKeyword->text(), QStringLiteral("  西昌 a+b "));
  }

  // Rows 0, 3 and 5 of the 2018 page have titles that begin with a line break.
  void TitlesOfTheRealPageShowOnOneLine() {
    // The fake reads its page at the call, so setting it after init has built the form is early
    // enough.
    fetch_.page = SavedPage("baidu-2018-http-ip.html");
    if (fetch_.page.Length() == 0) QSKIP("no saved 2018 result page");
    OpenerRecorder opener;
    ShowWithRows();
    form_->ledKeyword->setText(QStringLiteral("ip"));
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    jichuan::test_support::RunHandlers();
    jichuan::ResultList& list = *form_->lvResult;
    QCOMPARE(list.Rows().rowCount(), 10);
    // Narrow enough that every title is cut off and shows its tip.
    list.horizontalHeader()->resizeSection(0, 40);
    for (int row : {0, 3, 5}) {
      // The model keeps the title with its line breaks; only the displayed cell is turned into one
      // line. So the cell is compared with OneLineTitle of it, and the tip below with the title
      // itself.
      const ByteText& title = list.Rows().Row(row).title;
      QVERIFY2(title.View().starts_with('\n'), qPrintable(QString::number(row)));
      QCOMPARE(Cell(*form_, row, 0), jichuan::ToDisplayText(jichuan::OneLineTitle(title)));
      QVERIFY(!Cell(*form_, row, 0).contains(QLatin1Char('\n')));
      QVERIFY(Cell(*form_, row, 0).contains(QStringLiteral("IP")));

      QToolTip::hideText();
      QTRY_VERIFY(!QToolTip::isVisible());
      const QPoint place = list.visualRect(list.Rows().index(row, 0)).center();
      QHelpEvent hover(QEvent::ToolTip, place, list.viewport()->mapToGlobal(place));
      QApplication::sendEvent(list.viewport(), &hover);
      QVERIFY(QToolTip::isVisible());
      QCOMPARE(QToolTip::text(), jichuan::ToDisplayText(title));

      list.selectRow(row);
      // RowCentre lies in the URL column, so the narrowed title column does not matter for the
      // double-click.
      QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, RowCentre(row));
      jichuan::test_support::RunHandlers();
      QCOMPARE(ToQByteArray(opener.Opened().back()), ToQByteArray(list.Rows().Row(row).url));
    }
    // Each of the three double-clicks opened one address; a second opening of the same row would
    // not show in the check of back() above.
    QCOMPARE(opener.Opened().size(), size_t{3});
  }

  // The old row is the evidence: a search would have emptied the list before anything else came
  // in.
  void BlankKeywordChangesNothing() {
    ShowWithRows({{"old", "http://old"}});
    form_->ledKeyword->setText(QStringLiteral(" \t "));
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    jichuan::test_support::RunHandlers();
    QVERIFY(fetch_.addresses.empty());
    QCOMPARE(form_->lvResult->Rows().rowCount(), 1);
  }

  // GBK has no 한: sent, it would go out as "a?b", a search for something else.
  void KeywordGbkCannotHoldIsRefusedBeforeAnythingIsAsked() {
    ErrorBoxRecorder boxes;
    ShowWithRows({{"old", "http://old"}});
    // Key by key, as a keyboard or an input method hands the characters over
    // (keyClicks takes Latin-1 only).
    for (QChar character : QStringLiteral("a한b")) {
      QTest::sendKeyEvent(QTest::Click, form_->ledKeyword, Qt::Key_unknown, QString(character),
                          Qt::NoModifier);
    }
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    jichuan::test_support::RunHandlers();
    // The check comes before the fetch and before the list is emptied, so neither an address nor a
    // lost row may show.
    QVERIFY(fetch_.addresses.empty());
    QCOMPARE(boxes.Boxes().size(), size_t{1});
    QCOMPARE(QString::fromStdString(jichuan::GbkToUtf8(boxes.Boxes()[0].text.View())),
             QStringLiteral("关键词中的字符 U+D55C 不在 GBK 编码之内，无法发送给百度，"
                            "请删去或换用其他字词."));
    // Nothing was searched: the last search's rows and the typed text stay.
    QCOMPARE(form_->lvResult->Rows().rowCount(), 1);
    QCOMPARE(form_->ledKeyword->text(), QStringLiteral("a한b"));

    // This character does exist in GBK. The same window now searches without a second box, so the
    // refusal leaves nothing behind.
    form_->ledKeyword->setText(QStringLiteral("a韩b"));
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    jichuan::test_support::RunHandlers();
    QCOMPARE(boxes.Boxes().size(), size_t{1});
    QCOMPARE(fetch_.addresses.size(), size_t{1});
    QCOMPARE(ToQByteArray(fetch_.addresses[0]),
             ToQByteArray(kTestPrefix + ByteText(jichuan::Utf8ToGbk("a韩b"))));
  }

  // The rows show the rule for the end of the text: "302 Found" gains a full stop, while a text
  // that already ends in one, or in a line break, is shown unchanged.
  void FailedSearchShowsTheTextAndLeavesTheListEmpty_data() {
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("shown");
    QTest::newRow("refused connection")
        << QByteArray("Socket Error # 10061\r\nConnection refused.")
        << QByteArray("Socket Error # 10061\r\nConnection refused.");
    QTest::newRow("host not found")
        << QByteArray("Socket Error # 11001\r\n") << QByteArray("Socket Error # 11001\r\n");
    QTest::newRow("redirect") << QByteArray("302 Found") << QByteArray("302 Found.");
  }
  void FailedSearchShowsTheTextAndLeavesTheListEmpty() {
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, shown);
    ErrorBoxRecorder boxes;
    ShowWithRows({{"old", "http://old"}});
    form_->ledKeyword->setText(QStringLiteral(" 西昌 "));
    // Bytes turns the test's array into the program's text type. The fake throws it at the next
    // press.
    fetch_.failure = Bytes(message);
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    jichuan::test_support::RunHandlers();
    QCOMPARE(boxes.Boxes().size(), size_t{1});
    QCOMPARE(ToQByteArray(boxes.Boxes()[0].text), shown);
    // The caption is the name of the running program, which is this test.
    QCOMPARE(ToQByteArray(boxes.Boxes()[0].caption), QByteArray("window_test"));
    // The list was emptied when the search began, and a failure does not bring the old rows back.
    QCOMPARE(form_->lvResult->Rows().rowCount(), 0);
    QCOMPARE(form_->ledKeyword->text(), QStringLiteral(" 西昌 "));
    // The window is usable at once: the next press runs a new search.
    fetch_.failure.reset();
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    jichuan::test_support::RunHandlers();
    // The first, failed address and the second one: each press asked exactly once.
    QCOMPARE(fetch_.addresses.size(), size_t{2});
    QCOMPARE(form_->lvResult->Rows().rowCount(), 3);
  }

  void SlowSearchKeepsPaintingUnderTheWaitCursor() {
    using jichuan::test_support::ScriptedServer;
    ScriptedServer server({SlowReply(std::chrono::milliseconds(1000))});
    // The null fetch function makes the form use its own HTTP client, so the wait is a real one on
    // a connection.
    form_ = std::make_unique<TForm1>(ByteText(server.Address("/s?wd=")), nullptr);
    ShowWithRows({{"old", "http://old"}, {"older", "http://older"}});
    form_->ledKeyword->setText(QStringLiteral("西昌"));
    PaintCounter list_paints(form_->lvResult->viewport());
    // Paints of the first showing must be over before the count is taken, or they would pass for
    // paints during the wait.
    QTest::qWait(50);  // the first showing is painted
    const int paints_before = list_paints.Paints();

    // Looks at the window every 50 ms while the page is awaited.
    struct Sample {
      int rows;
      std::optional<Qt::CursorShape> cursor;
      int paints;
    };
    std::vector<Sample> samples;
    QTimer look;
    look.setInterval(50);
    connect(&look, &QTimer::timeout, [&] {
      // Looks only between the server's connection and the arrival of the rows. The list starts
      // with 2 rows and not 3, so the old rows cannot be mistaken for the result and would show up
      // as a wrong sample.
      if (server.ConnectionCount() == 0 || form_->lvResult->Rows().rowCount() == 3) return;
      const QCursor* cursor = QGuiApplication::overrideCursor();
      samples.push_back({form_->lvResult->Rows().rowCount(),
                         cursor ? std::optional(cursor->shape()) : std::nullopt,
                         list_paints.Paints() - paints_before});
    });
    look.start();
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    jichuan::test_support::RunHandlers();
    look.stop();

    // In a wait of 1000 ms a look every 50 ms could give about 20 samples. Two are enough to show
    // that timers run, and leave room for a slow machine.
    QVERIFY2(samples.size() >= 2, "the window ran no timers while the page was awaited");
    for (const Sample& sample : samples) {
      // The old rows vanish when the search starts, not when the page comes.
      QCOMPARE(sample.rows, 0);
      QCOMPARE(sample.cursor, std::optional(Qt::WaitCursor));
    }
    QVERIFY2(samples.back().paints > 0, "the emptied list was not painted during the wait");
    QCOMPARE(form_->lvResult->Rows().rowCount(), 3);
    QCOMPARE(Cell(*form_, 1, 1), QStringLiteral("https://two.example/2"));
    // The wait cursor is an override for the whole application, so it has to be taken off again
    // once the search ends.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
  }

  void FailureOfASlowFetchReachesTheErrorBox() {
    using jichuan::test_support::ScriptedServer;
    // The server closes the connection after a pause, without a reply.
    ScriptedServer server({{{"", ""}, std::chrono::milliseconds(300)}});
    ErrorBoxRecorder boxes;
    form_ = std::make_unique<TForm1>(ByteText(server.Address("/s?wd=")), nullptr);
    ShowWithRows({{"old", "http://old"}});
    form_->ledKeyword->setText(QStringLiteral("西昌"));
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    jichuan::test_support::RunHandlers();
    QCOMPARE(boxes.Boxes().size(), size_t{1});
    QCOMPARE(ToQByteArray(boxes.Boxes()[0].text), QByteArray("Connection Closed Gracefully."));
    QCOMPARE(form_->lvResult->Rows().rowCount(), 0);
    // The failed search must take off the wait cursor just as a successful one does.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
  }

  void PressesDuringTheWaitRunAfterIt() {
    SlowFetch slow;
    form_ = std::make_unique<TForm1>(kTestPrefix, slow.Function());
    ShowWithRows();
    form_->ledKeyword->setText(QStringLiteral("西昌"));
    // 100 ms falls inside the first fetch, which takes 300 ms, so both presses meet a waiting
    // search.
    QTimer::singleShot(100, [&] {
      // Two more presses, their handlers queued while the first search waits.
      form_->Button1->click();
      form_->Button1->click();
    });
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    jichuan::test_support::RunHandlers();
    // The later searches may still be running when RunHandlers returns, so the count is tried
    // until it reaches 3: the first press and the two made during the wait.
    QTRY_COMPARE(slow.fetches.load(), 3);
    QCOMPARE(slow.most_at_once.load(), 1);
    // Each search empties the list first, so three searches leave 3 rows and not 9.
    QCOMPARE(form_->lvResult->Rows().rowCount(), 3);
  }

  void InputDuringASlowSearchIsHandledAfterItInOrder_data() {
    QTest::addColumn<QStringList>("input");     // made while the first search, "ip", waits
    QTest::addColumn<QStringList>("searched");  // what the searches after it asked for
    // With "ip" in the box, "type z" gives "ipz", and a press made after it must search for that,
    // while a press made before it must still search for "ip". The order of the input decides, not
    // the text at the end of the wait.
    QTest::addColumn<QString>("box");           // the keyword box's text at the end
    // The first search was started by a click, so the fetch button has the focus.
    QTest::newRow("typed, then pressed")
        << QStringList{"click ledKeyword", "type z", "click Button1"} << QStringList{"ipz"}
        << "ipz";
    QTest::newRow("pressed, then typed")
        << QStringList{"click Button1", "click ledKeyword", "type z"} << QStringList{"ip"} << "ipz";
    QTest::newRow("typed, pressed, typed, pressed")
        << QStringList{"click ledKeyword", "type z", "click Button1",
                       "click ledKeyword", "type z", "click Button1"}
        << QStringList{"ipz", "ipzz"} << "ipzz";
    // Tabbing into the box selects its text, so the typing replaces it.
    QTest::newRow("pressed by a key, then typed over")
        << QStringList{"key Space", "key Backtab", "type z"} << QStringList{"ip"} << "z";
    QTest::newRow("typed only") << QStringList{"click ledKeyword", "type zz"} << QStringList{}
                                << "ipzz";
  }
  void InputDuringASlowSearchIsHandledAfterItInOrder() {
    QFETCH(QStringList, input);
    QFETCH(QStringList, searched);
    QFETCH(QString, box);
    using jichuan::test_support::ScriptedServer;
    std::vector<jichuan::test_support::ScriptedReply> replies = {
        SlowReply(std::chrono::milliseconds(600))};
    // One quick reply for each search expected after the first, so that only the first one waits.
    for (qsizetype i = 0; i < searched.size(); ++i) replies.push_back(QuickReply());
    ScriptedServer server(replies);
    ErrorBoxRecorder boxes;
    form_ = std::make_unique<TForm1>(ByteText(server.Address("/s?wd=")), nullptr);
    ShowWithRows();
    form_->ledKeyword->setText(QStringLiteral("ip"));
    // The timer fires well inside the 600 ms of the first reply. The check of the connection count
    // makes sure that the input really falls into the wait.
    QTimer::singleShot(150, form_.get(), [&] {
      QCOMPARE(server.ConnectionCount(), 1);  // the first search waits
      for (const QString& step : input) MakeInput(*form_, step);
    });
    QTest::mouseClick(form_->Button1, Qt::LeftButton);
    jichuan::test_support::RunHandlers();
    // The input queued during the wait may still be at work here, so the box, the connections and
    // the rows are each awaited.
    QTRY_COMPARE(form_->ledKeyword->text(), box);
    QTRY_COMPARE(server.ConnectionCount(), 1 + int(searched.size()));
    QTRY_COMPARE(form_->lvResult->Rows().rowCount(), 3);
    QStringList seen;
    // Starts at 1, as connection 0 carried the first search, which is checked by itself below.
    for (int i = 1; i < server.ConnectionCount(); ++i) seen << SearchedKeyword(server, i);
    QCOMPARE(seen, searched);
    QCOMPARE(SearchedKeyword(server, 0), QStringLiteral("ip"));
    // A press that met a missing reply or an unfinished search would show up here as an error box.
    QVERIFY(boxes.Boxes().empty());
  }

  void DoubleClickOpensTheSelectedRow_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("selected");  // -1: none
    QTest::addColumn<int>("clicked");   // -1: the empty part below the rows
    QTest::addColumn<QByteArrayList>("opened");
    QTest::newRow("empty list") << 0 << -1 << -1 << QByteArrayList{};
    QTest::newRow("rows, none selected, empty part") << 3 << -1 << -1 << QByteArrayList{};
    QTest::newRow("on a row") << 3 << -1 << 1 << QByteArrayList{"https://example.com/1"};
    // The double-click opens the selected row, not the place under the pointer: on the empty part,
    // row 2 opens because it was selected before. The address goes out in its own capitals.
    QTest::newRow("empty part opens the selected row")
        << 3 << 2 << -1 << QByteArrayList{"HTTP://EXAMPLE.COM/2"};
    // The last three rows select an address that is not a web one: empty, a piece of markup and a
    // path to a program. None of them may reach the opener.
    QTest::newRow("empty URL: nothing") << 5 << 3 << -1 << QByteArrayList{};
    QTest::newRow("markup URL: nothing") << 5 << 4 << -1 << QByteArrayList{};
    QTest::newRow("file path URL: nothing") << 6 << 5 << -1 << QByteArrayList{};
  }
  void DoubleClickOpensTheSelectedRow() {
    QFETCH(int, rows);
    QFETCH(int, selected);
    QFETCH(int, clicked);
    QFETCH(QByteArrayList, opened);
    const std::vector<std::pair<QByteArray, QByteArray>> all = {
        {"zero", "http://example.com/0"}, {"one", "https://example.com/1"},
        {"two", "HTTP://EXAMPLE.COM/2"},  {"three", ""},
        {"four", "<a class=\"x\">"},      {"five", "/usr/bin/xterm"}};
    OpenerRecorder opener;
    // Takes the first `rows` entries, so a row's number in the list is its index in `all`.
    ShowWithRows({all.begin(), all.begin() + rows});
    if (selected >= 0) form_->lvResult->selectRow(selected);
    QWidget* viewport = form_->lvResult->viewport();
    // With six rows at most, a point 5 pixels above the viewport's lower edge lies below the last
    // one.
    const QPoint place = clicked >= 0 ? RowCentre(clicked) : QPoint(20, viewport->height() - 5);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, place);
    jichuan::test_support::RunHandlers();
    QByteArrayList seen;
    for (const ByteText& address : opener.Opened()) seen << ToQByteArray(address);
    QCOMPARE(seen, opened);
  }

  // The handlers run between the two double-clicks, so the second is an action of its own. Opening
  // the same address again is not held back.
  void DoubleClickingTwiceOpensTwice() {
    OpenerRecorder opener;
    ShowWithRows({{"zero", "http://example.com/0"}});
    form_->lvResult->selectRow(0);
    QTest::mouseDClick(form_->lvResult->viewport(), Qt::LeftButton, {}, RowCentre(0));
    jichuan::test_support::RunHandlers();
    QTest::mouseDClick(form_->lvResult->viewport(), Qt::LeftButton, {}, RowCentre(0));
    jichuan::test_support::RunHandlers();
    QCOMPARE(opener.Opened().size(), size_t{2});
  }

  // Label1 and Label3 stand beside the link but are plain text; they are clicked first, while the
  // list of opened addresses must still be empty.
  void Label2OpensTheMakersSite() {
    OpenerRecorder opener;
    ShowWithRows();
    QTest::mouseClick(form_->Label1, Qt::LeftButton);
    jichuan::test_support::RunHandlers();
    QTest::mouseClick(form_->Label3, Qt::LeftButton);
    jichuan::test_support::RunHandlers();
    QVERIFY(opener.Opened().empty());
    QTest::mouseClick(form_->Label2, Qt::LeftButton);
    jichuan::test_support::RunHandlers();
    QCOMPARE(opener.Opened().size(), size_t{1});
    // The label shows the host alone, and the scheme is put in front only when it is opened.
    QCOMPARE(ToQByteArray(opener.Opened()[0]),
             QByteArray("http://") + ToQByteArray(jichuan::MakerHost()));
  }

  void Label2CountsOnlyReleasesInsideAfterAPress() {
    OpenerRecorder opener;
    ShowWithRows();
    QLabel* link = form_->Label2;
    QTest::mousePress(link, Qt::LeftButton);
    // Five pixels beyond the right edge: the press was on the link, but the release is not.
    QTest::mouseRelease(link, Qt::LeftButton, {}, QPoint(link->width() + 5, 3));
    jichuan::test_support::RunHandlers();
    QVERIFY(opener.Opened().empty());
    // A double-click arrives as press, release, double-click, release.
    QTest::mouseClick(link, Qt::LeftButton);
    jichuan::test_support::RunHandlers();
    QTest::mouseDClick(link, Qt::LeftButton);
    jichuan::test_support::RunHandlers();
    QTest::mouseRelease(link, Qt::LeftButton);
    jichuan::test_support::RunHandlers();
    // The single click opened the site. The release that ends the double-click follows no press of
    // its own, so it adds nothing and the count stays at 1.
    QCOMPARE(opener.Opened().size(), size_t{1});
  }
};

JICHUAN_APP_TEST_MAIN(WindowTest)
#include "window_test.moc"
