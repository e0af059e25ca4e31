#include "app/application_title.h"

#include "tests/app_test_support.h"

using jichuan::test_support::Bytes;
using jichuan::test_support::ToQByteArray;

class ApplicationTitleTest : public QObject {
  Q_OBJECT

 private slots:
  void TitleFromFileName_data() {
    QTest::addColumn<QByteArray>("file_name");
    QTest::addColumn<QByteArray>("title");
    QTest::newRow("cut before the first dot, rest lower-cased")
        << QByteArray("SAMPLE.TOOL.EXE") << QByteArray("Sample");
    QTest::newRow("no dot: the whole name") << QByteArray("JICHUAN") << QByteArray("Jichuan");
    QTest::newRow("lower-case first letter stays lower")
        << QByteArray("jichuan.exe") << QByteArray("jichuan");
    QTest::newRow("digits and punctuation kept")
        << QByteArray("A1-B_C Z.exe") << QByteArray("A1-b_c z");
    QTest::newRow("leading dot gives the empty title") << QByteArray(".HIDDEN") << QByteArray();
    QTest::newRow("empty name") << QByteArray() << QByteArray();
    // 0x81 0x5A is one GBK character whose trail byte is the letter Z.
    QTest::newRow("double-byte first character kept whole") << QByteArray(
                                                                   "\x81\x5A"
                                                                   "AB.EXE")
                                                            << QByteArray(
                                                                   "\x81\x5A"
                                                                   "ab");
    QTest::newRow("trail byte in A-Z is no letter") << QByteArray(
                                                           "X\x81\x5A"
                                                           "Q.EXE")
                                                    << QByteArray(
                                                           "X\x81\x5A"
                                                           "q");
    QTest::newRow("double-byte characters otherwise kept") << QByteArray(
                                                                  "\xC0\xEE"
                                                                  "MING\xB9\xA4\xBE\xDF.exe")
                                                           << QByteArray(
                                                                  "\xC0\xEE"
                                                                  "ming\xB9\xA4\xBE\xDF");
  }
  void TitleFromFileName() {
    QFETCH(QByteArray, file_name);
    QFETCH(QByteArray, title);
    QCOMPARE(ToQByteArray(jichuan::TitleFromFileName(Bytes(file_name))), title);
  }

  void ApplicationTitleComesFromTheRunningExecutable() {
    QCOMPARE(ToQByteArray(jichuan::ApplicationTitle()), QByteArray("application_title_test"));
  }
};

JICHUAN_APP_TEST_MAIN(ApplicationTitleTest)
#include "application_title_test.moc"
