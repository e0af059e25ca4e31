#include "app/error_display.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <new>

#include "desktop/failure_guard.h"
#include "search/failure.h"
#include "tests/app_test_support.h"

using jichuan::ByteText;
using jichuan::Failure;
using jichuan::test_support::Bytes;
using jichuan::test_support::ErrorBoxRecorder;
using jichuan::test_support::ToQByteArray;

namespace {

// The title of this test program, the caption every box must carry.
const QByteArray kTitle = "error_display_test";

// A button whose click handler throws what it is given.
template <class Thrown>
QPushButton* ThrowingButton(QWidget& window, Thrown thrown) {
  auto* button = new QPushButton(QStringLiteral("go"), &window);
  // Queued, as the window connects its handlers.
  QObject::connect(
      button, &QPushButton::clicked, button, [thrown] { throw thrown; }, Qt::QueuedConnection);
  return button;
}

// What a failure escaping an event handler comes to, without a window: the
// handler guard showing it in the error box.
template <class Thrown>
void FailInAHandler(Thrown thrown) {
  jichuan::RunHandlerGuarded([&thrown] { throw thrown; }, jichuan::ShowErrorText);
}

}  // namespace

class ErrorDisplayTest : public QObject {
  Q_OBJECT

 private slots:
  void ShowStepAppliesTheFullStopRule_data() {
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("shown");
    QTest::newRow("full stop: unchanged") << QByteArray("Connection Closed Gracefully.")
                                          << QByteArray("Connection Closed Gracefully.");
    QTest::newRow("blank: unchanged")
        << QByteArray("Socket Error # 10035\r\nOperation would block. ")
        << QByteArray("Socket Error # 10035\r\nOperation would block. ");
    QTest::newRow("CR LF: unchanged")
        << QByteArray("Socket Error # 11001\r\n") << QByteArray("Socket Error # 11001\r\n");
    QTest::newRow("tab: unchanged") << QByteArray("x\t") << QByteArray("x\t");
    QTest::newRow("closing parenthesis: unchanged") << QByteArray("(x)") << QByteArray("(x)");
    QTest::newRow("hyphen 0x2D: unchanged") << QByteArray("x-") << QByteArray("x-");
    QTest::newRow("slash 0x2F: full stop added") << QByteArray("x/") << QByteArray("x/.");
    QTest::newRow("letter: full stop added")
        << QByteArray("404 Not Found") << QByteArray("404 Not Found.");
    QTest::newRow("digit: full stop added") << QByteArray("Socket Error # 10066\r\nDirectory 7")
                                            << QByteArray("Socket Error # 10066\r\nDirectory 7.");
    QTest::newRow("apostrophes of an empty integer text")
        << QByteArray("'' is not a valid integer value")
        << QByteArray("'' is not a valid integer value.");
    QTest::newRow("single byte 0x80: full stop added")
        << QByteArray("x\x80") << QByteArray("x\x80.");
    // 0x81 0x40 ends in a trail byte above "." only by way of its lead byte.
    QTest::newRow("double-byte last character: full stop added")
        << QByteArray("\xB4\xED\xCE\xF3\x81\x40") << QByteArray("\xB4\xED\xCE\xF3\x81\x40.");
    QTest::newRow("empty: stays empty") << QByteArray() << QByteArray();
  }
  void ShowStepAppliesTheFullStopRule() {
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, shown);
    ErrorBoxRecorder boxes;
    FailInAHandler(Failure(Bytes(message)));
    QCOMPARE(boxes.Boxes().size(), size_t{1});
    QCOMPARE(ToQByteArray(boxes.Boxes()[0].caption), kTitle);
    QCOMPARE(ToQByteArray(boxes.Boxes()[0].text), shown);
  }

  void TheRealBoxIsACriticalBoxWithOneOkButton() {
    QByteArray seen_caption;
    QString seen_text;
    QMessageBox::Icon seen_icon = QMessageBox::NoIcon;
    int seen_buttons = 0;
    bool seen_modal = false;
    bool seen_plain = false;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      QVERIFY(box != nullptr);
      seen_caption = box->windowTitle().toUtf8();
      seen_text = box->text();
      seen_icon = box->icon();
      seen_buttons = int(box->buttons().size());
      seen_modal = box->windowModality() == Qt::ApplicationModal;
      seen_plain = box->textFormat() == Qt::PlainText;  // markup in a reply shows as written
      box->button(QMessageBox::Ok)->click();
    });
    FailInAHandler(Failure("Socket Error # 10061\r\nConnection <b>refused</b>"));
    QCOMPARE(seen_caption, kTitle);
    QCOMPARE(seen_text, QStringLiteral("Socket Error # 10061\nConnection <b>refused</b>."));
    QCOMPARE(seen_icon, QMessageBox::Critical);
    QCOMPARE(seen_buttons, 1);
    QVERIFY(seen_modal);
    QVERIFY(seen_plain);
  }

  void TheBoxIsWideEnoughForItsCaption_data() {
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("404 and a blank") << QByteArray("404 ");
    QTest::newRow("302 Found") << QByteArray("302 Found.");
    QTest::newRow("empty") << QByteArray();
  }
  void TheBoxIsWideEnoughForItsCaption() {
    QFETCH(QByteArray, message);
    int seen_width = 0;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      QVERIFY(box != nullptr);
      seen_width = box->width();
      box->button(QMessageBox::Ok)->click();
    });
    FailInAHandler(Failure(Bytes(message)));
    // A title bar draws the caption, often in bold, beside the window icon and
    // three buttons (minimise, maximise, close), each at least 24 pixels wide.
    QFont title_font = QApplication::font("QMdiSubWindowTitleBar");
    title_font.setBold(true);
    const int caption = QFontMetrics(title_font).horizontalAdvance(QString::fromLatin1(kTitle));
    QVERIFY2(
        seen_width >= caption + 4 * 24,
        qPrintable(QStringLiteral("%1 pixels for a caption of %2").arg(seen_width).arg(caption)));
  }

  void SilentKindShowsNothing() {
    ErrorBoxRecorder boxes;
    FailInAHandler(jichuan::SilentFailure());
    QVERIFY(boxes.Boxes().empty());
  }

  void FailureInAHandlerIsShownAndTheWindowStaysUsable() {
    ErrorBoxRecorder boxes;
    QWidget window;
    QPushButton* button = ThrowingButton(window, Failure("404 Not Found"));
    window.show();
    QTest::mouseClick(button, Qt::LeftButton);
    jichuan::test_support::RunHandlers();
    QTest::mouseClick(button, Qt::LeftButton);
    jichuan::test_support::RunHandlers();
    QCOMPARE(boxes.Boxes().size(), size_t{2});
    QCOMPARE(ToQByteArray(boxes.Boxes()[1].text), QByteArray("404 Not Found."));
    QCOMPARE(ToQByteArray(boxes.Boxes()[1].caption), kTitle);
    QVERIFY(!button->isDown());
  }

  void SilentFailureInAHandlerShowsNothing() {
    ErrorBoxRecorder boxes;
    QWidget window;
    QPushButton* button = ThrowingButton(window, jichuan::SilentFailure());
    window.show();
    QTest::mouseClick(button, Qt::LeftButton);
    jichuan::test_support::RunHandlers();
    QVERIFY(boxes.Boxes().empty());
  }

  void ExhaustedMemoryInAHandlerShowsOutOfMemory() {
    ErrorBoxRecorder boxes;
    QWidget window;
    QPushButton* button = ThrowingButton(window, std::bad_alloc());
    window.show();
    QTest::mouseClick(button, Qt::LeftButton);
    jichuan::test_support::RunHandlers();
    QCOMPARE(boxes.Boxes().size(), size_t{1});
    QCOMPARE(ToQByteArray(boxes.Boxes()[0].text), QByteArray("Out of memory."));
  }

  void StartUpGuardShowsFailuresAndExitsWithZero_data() {
    // 0 nothing, 1 a Failure, 2 an object of another class, 3 exhausted memory
    QTest::addColumn<int>("thrown");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<QByteArray>("shown");
    QTest::newRow("sockets library missing")
        << 1 << 1 << QByteArray("wsock32.dll could not be loaded.");
    QTest::newRow("not a failure: empty box") << 2 << 1 << QByteArray();
    QTest::newRow("memory exhausted") << 3 << 1 << QByteArray("Out of memory.");
    QTest::newRow("normal end: no box") << 0 << 0 << QByteArray();
  }
  void StartUpGuardShowsFailuresAndExitsWithZero() {
    QFETCH(int, thrown);
    QFETCH(int, boxes);
    QFETCH(QByteArray, shown);
    ErrorBoxRecorder recorder;
    const int status = jichuan::RunStartUpGuarded(
        [thrown] {
          if (thrown == 1) throw Failure("wsock32.dll could not be loaded.");
          if (thrown == 2) throw 42;
          if (thrown == 3) throw std::bad_alloc();
        },
        jichuan::ShowErrorText);
    QCOMPARE(status, 0);
    QCOMPARE(recorder.Boxes().size(), size_t(boxes));
    if (boxes > 0) {
      QCOMPARE(ToQByteArray(recorder.Boxes()[0].text), shown);
      QCOMPARE(ToQByteArray(recorder.Boxes()[0].caption), kTitle);
    }
  }
};

JICHUAN_APP_TEST_MAIN(ErrorDisplayTest)
#include "error_display_test.moc"
