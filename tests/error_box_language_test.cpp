// Run once per language, each under its own LANG and LC_ALL (tests/app.cmake).
// Qt takes the language from those variables even where the C library has no
// such locale, as on a machine whose `locale -a` shows only C and POSIX.
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "app/error_display.h"
#include "tests/app_test_support.h"

class ErrorBoxLanguageTest : public QObject {
  Q_OBJECT

 private slots:
  void OkButtonSpeaksTheDesktopsLanguage() {
    const QMap<QString, QString> ok_by_language = {
        {QStringLiteral("zh_CN"), QStringLiteral("确定")},
        {QStringLiteral("zh_TW"), QStringLiteral("確定")},
        {QStringLiteral("C"), QStringLiteral("OK")},
    };
    const QString language = QLocale::system().name();
    QVERIFY2(ok_by_language.contains(language), qPrintable(language));
    QString seen;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      QVERIFY(box != nullptr);
      seen = box->button(QMessageBox::Ok)->text();
      box->button(QMessageBox::Ok)->click();
    });
    jichuan::ShowErrorText("Socket Error # 10061\r\nConnection refused.");
    QCOMPARE(seen, ok_by_language.value(language));
  }
};

JICHUAN_APP_TEST_MAIN(ErrorBoxLanguageTest)
#include "error_box_language_test.moc"
