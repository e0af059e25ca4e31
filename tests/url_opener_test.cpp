#include "app/url_opener.h"

#include "tests/app_test_support.h"

using jichuan::test_support::Bytes;
using jichuan::test_support::OpenerRecorder;
using jichuan::test_support::ToQByteArray;

class UrlOpenerTest : public QObject {
  Q_OBJECT

 private slots:
  void OnlyWebAddressesReachTheOpener_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("opened");
    QTest::newRow("http") << QByteArray("http://www.example.com/a?b=c&d") << true;
    QTest::newRow("https") << QByteArray("https://www.example.com/") << true;
    QTest::newRow("scheme in capitals") << QByteArray("HTTPS://WWW.EXAMPLE.COM/") << true;
    QTest::newRow("scheme in mixed case") << QByteArray("hTtP://x") << true;
    QTest::newRow("scheme alone") << QByteArray("http://") << true;
    QTest::newRow("GBK bytes after the scheme")
        << QByteArray("http://example.com/\xCE\xF7\xB2\xFD") << true;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("blank before the scheme") << QByteArray(" http://x") << false;
    QTest::newRow("one slash") << QByteArray("http:/x") << false;
    QTest::newRow("no colon") << QByteArray("http//x") << false;
    QTest::newRow("longer scheme") << QByteArray("httpx://x") << false;
    QTest::newRow("scheme cut short") << QByteArray("https:/") << false;
    QTest::newRow("file scheme") << QByteArray("file:///etc/passwd") << false;
    QTest::newRow("ftp scheme") << QByteArray("ftp://example.com/") << false;
    QTest::newRow("script scheme") << QByteArray("javascript:alert(1)") << false;
    QTest::newRow("windows program path") << QByteArray("C:\\Windows\\notepad.exe") << false;
    QTest::newRow("posix program path") << QByteArray("/usr/bin/xterm") << false;
    QTest::newRow("markup from the page") << QByteArray("<a class=\"c\">http://x</a>") << false;
    QTest::newRow("bare host") << QByteArray("www.example.com") << false;
  }
  void OnlyWebAddressesReachTheOpener() {
    QFETCH(QByteArray, text);
    QFETCH(bool, opened);
    QCOMPARE(jichuan::IsWebAddress(Bytes(text)), opened);
    OpenerRecorder opener;
    jichuan::OpenWebAddress(Bytes(text));
    QCOMPARE(opener.Opened().size(), size_t(opened ? 1 : 0));
    if (opened) QCOMPARE(ToQByteArray(opener.Opened()[0]), text);  // handed over unchanged
  }
};

JICHUAN_APP_TEST_MAIN(UrlOpenerTest)
#include "url_opener_test.moc"
