#include "app/error_display.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "desktop/failure_guard.h"
#include "search/failure.h"
#include "tests/app_test_support.h"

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
  // Queued, so the failure escapes an event of its own to the application's guard.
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
};

JICHUAN_APP_TEST_MAIN(ErrorDisplayTest)
#include "error_display_test.moc"
