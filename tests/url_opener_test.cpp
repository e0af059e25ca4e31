/*
 * Checks which texts count as web addresses and what exactly reaches the desktop's opener. The
 * first test pairs IsWebAddress with OpenWebAddress while an OpenerRecorder lists what was opened.
 * The second uses no recorder and lets OpenWebAddress find a script through PATH, so PATH has to
 * be set before the call and the script's file waited for after it. Each test takes its rows from
 * the slot of the same name ending in _data.
 */
#include "app/url_opener.h"

#include <QFile>
#include <QTemporaryDir>

#include "search/code_page.h"
#include "tests/app_test_support.h"

using jichuan::test_support::Bytes;
using jichuan::test_support::OpenerRecorder;
using jichuan::test_support::ToQByteArray;

namespace {

// c_str() makes the copy end at the first zero byte, so this suits only texts without one.
QByteArray Gbk(const char* utf8) { return QByteArray(jichuan::Utf8ToGbk(utf8).c_str()); }

// Puts a stand-in for the desktop's opener, xdg-open, first on PATH while it
// lives; the stand-in writes the argument it gets to a file.
class OpenerOnPath {
 public:
  // PATH is saved before it is changed. The destructor's body puts it back before the members go,
  // so PATH never names a folder already removed.
  OpenerOnPath() : saved_path_(qgetenv("PATH")) {
    const QString script = folder_.filePath("xdg-open");
    QFile file(script);
    if (file.open(QIODevice::WriteOnly)) {
      // The argument goes to a .part file that is then renamed to .got, so a test that sees .got
      // can read it complete. $0 is the script's own path, which puts both files in folder_, and
      // printf '%s' adds no newline.
      file.write("#!/bin/sh\nprintf '%s' \"$1\" > \"$0.part\" && mv \"$0.part\" \"$0.got\"\n");
      file.close();
      file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The old PATH stays behind the folder, since the script itself still needs mv from it.
    qputenv("PATH", QFile::encodeName(folder_.path()) + ":" + saved_path_);
  }
  ~OpenerOnPath() { qputenv("PATH", saved_path_); }

  QString ArgumentFile() const { return folder_.filePath("xdg-open.got"); }
  QByteArray Argument() const {
    QFile file(ArgumentFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

 private:
  QTemporaryDir folder_;
  QByteArray saved_path_;
};

}  // namespace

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
    // Nothing has to follow the scheme: the two slashes are enough.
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
    // One call for an accepted text and none for a refused one, so OpenWebAddress is held to the
    // same rule as IsWebAddress.
    QCOMPARE(opener.Opened().size(), size_t(opened ? 1 : 0));
    if (opened) QCOMPARE(ToQByteArray(opener.Opened()[0]), text);  // handed over unchanged
  }

  void TheDesktopGetsTheTextAsItStands_data() {
    QTest::addColumn<QByteArray>("text");   // GBK, as the row holds it
    QTest::addColumn<QByteArray>("given");  // what the opener gets, in UTF-8
    QTest::newRow("capitals in the host and path")
        << QByteArray("HTTP://UPPER.Example.COM/Path?A=B")
        << QByteArray("HTTP://UPPER.Example.COM/Path?A=B");
    QTest::newRow("Chinese host and path")
        << Gbk("http://西昌.中国/新闻?词=邛海") << QByteArray("http://西昌.中国/新闻?词=邛海");
    // Neither the blank nor %zz is valid in a URL, so a step that parsed and rewrote the text
    // would show up here.
    QTest::newRow("blank and a stray percent sign")
        << QByteArray("http://x y%zz") << QByteArray("http://x y%zz");
    QTest::newRow("escapes, a fragment and a trailing dot")
        << QByteArray("https://a.example./%e4%B8?q=1#frag")
        << QByteArray("https://a.example./%e4%B8?q=1#frag");
  }
  void TheDesktopGetsTheTextAsItStands() {
#ifdef _WIN32
    QSKIP("the shell is called directly on Windows");
#else
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, given);
    OpenerOnPath opener;
    jichuan::OpenWebAddress(Bytes(text));
    // The script may finish after OpenWebAddress returns, so the test polls for its file for up to
    // 10 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(opener.ArgumentFile()), 10'000);
    QCOMPARE(opener.Argument(), given);
#endif
  }
};

JICHUAN_APP_TEST_MAIN(UrlOpenerTest)
#include "url_opener_test.moc"
