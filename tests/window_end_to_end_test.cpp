// The real window with the real HTTP client, against a real nginx on 127.0.0.1.
#include <memory>

#include "app/Unit1.h"
#include "search/code_page.h"
#include "tests/app_test_support.h"
#include "tests/nginx_server.h"

using jichuan::ByteText;
using jichuan::test_support::ErrorBoxRecorder;
using jichuan::test_support::NginxServer;
using jichuan::test_support::ToQByteArray;

namespace {

// nginx answers /s with the saved page, whatever the query; any other path is
// its plain 404.
const char kServerDirectives[] =
    "location = /s { default_type \"text/html; charset=utf-8\"; try_files /page.html =404; }\n"
    "location = /verify { default_type \"text/html; charset=utf-8\"; "
    "try_files /verification.html =404; }\n";

// The engine's verification page: its title, and no result block.
const char kVerificationPage[] =
    "<!DOCTYPE html><html><head><title>百度安全验证</title></head><body>"
    "<div class=\"timeout-title\">网络不给力，请稍后重试</div></body></html>";

// The first title has markup inside the link, so the test can tell that the row holds its text
// alone.
const char kPage[] =
    "<html><body>"
    "<h3 class=\"t\"><a href=\"http://one.example/1\">第一条 <em>西昌</em></a></h3>"
    "<h3 class=\"t\"><a href=\"https://two.example/2\">Second</a></h3>"
    "</body></html>";

QString Cell(const TForm1& form, int row, int column) {
  const jichuan::ResultModel& rows = form.lvResult->Rows();
  return rows.data(rows.index(row, column)).toString();
}

}  // namespace

// One nginx serves all the tests of the class, while each test builds a form of its own, so no
// rows or keyword pass from one test to the next.
class WindowEndToEndTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<NginxServer> server_;

  // The null fetch function leaves the form to fetch over HTTP itself. The path ends in "wd=", so
  // that the keyword can follow it directly.
  std::unique_ptr<TForm1> FormSearchingAt(const std::string& path_and_query) {
    auto form = std::make_unique<TForm1>(ByteText(server_->Address(path_and_query)), nullptr);
    form->show();
    form->ledKeyword->setText(QStringLiteral("西昌"));
    return form;
  }

 private slots:
  void initTestCase() {
    // A skip in initTestCase skips the whole class, so no test runs with server_ still null.
    if (!NginxServer::Available()) QSKIP("nginx is not installed");
    server_ = std::make_unique<NginxServer>(kServerDirectives);
    server_->WriteFile("page.html", kPage);
    server_->WriteFile("verification.html", kVerificationPage);
  }
  void cleanupTestCase() { server_.reset(); }

  void PressingTheButtonListsTheServedPage() {
    // Declared before the form and so destroyed after it: the recorder is in place for the form's
    // whole life.
    ErrorBoxRecorder boxes;
    auto form = FormSearchingAt("/s?ie=gbk&wd=");
    // A row from before the search: a count of exactly 2 below shows that the new rows replaced it
    // and were not added to it.
    form->lvResult->Rows().AppendRow("old", "http://old");
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    jichuan::test_support::RunHandlers();
    QVERIFY(boxes.Boxes().empty());
    QCOMPARE(form->lvResult->Rows().rowCount(), 2);
    QCOMPARE(Cell(*form, 0, 0), QStringLiteral("第一条 西昌"));
    QCOMPARE(Cell(*form, 0, 1), QStringLiteral("http://one.example/1"));
    QCOMPARE(Cell(*form, 1, 1), QStringLiteral("https://two.example/2"));
  }

  // No location matches /missing, so nginx answers with its own 404. The status text reaches the
  // box with a full stop added, the old row is gone and the keyword stays for another try.
  void AReplyFailureShowsInTheErrorBox() {
    ErrorBoxRecorder boxes;
    auto form = FormSearchingAt("/missing?ie=gbk&wd=");
    form->lvResult->Rows().AppendRow("old", "http://old");
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    jichuan::test_support::RunHandlers();
    QCOMPARE(boxes.Boxes().size(), size_t{1});
    QCOMPARE(ToQByteArray(boxes.Boxes()[0].text), QByteArray("404 Not Found."));
    QCOMPARE(form->lvResult->Rows().rowCount(), 0);
    QCOMPARE(form->ledKeyword->text(), QStringLiteral("西昌"));
  }

  // A page that gives no rows because the engine asks for verification is no
  // success: one error box says so, and the list stays empty.
  void AVerificationPageShowsOneErrorBox() {
    ErrorBoxRecorder boxes;
    // The reply is a normal page with status 200, so only its content can tell the form that the
    // search failed.
    auto form = FormSearchingAt("/verify?ie=gbk&wd=");
    form->lvResult->Rows().AppendRow("old", "http://old");
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    jichuan::test_support::RunHandlers();
    QCOMPARE(boxes.Boxes().size(), size_t{1});
    // The source holds UTF-8 and the box's text is GBK, so the expected words are converted before
    // the bytes are compared.
    const QByteArray message = ToQByteArray(
        ByteText(jichuan::Utf8ToGbk("百度返回了安全验证页面，没有取得搜索结果，请稍后再试")));
    // Only the beginning is compared; whatever follows the sentence in the box is left open.
    QVERIFY(ToQByteArray(boxes.Boxes()[0].text).startsWith(message));
    QCOMPARE(form->lvResult->Rows().rowCount(), 0);
  }
};

JICHUAN_APP_TEST_MAIN(WindowEndToEndTest)
#include "window_end_to_end_test.moc"
