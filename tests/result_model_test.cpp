#include "app/result_model.h"

#include "search/code_page.h"
#include "tests/app_test_support.h"

using jichuan::ByteText;
using jichuan::ResultModel;

namespace {

QString Cell(const ResultModel& model, int row, int column) {
  return model.data(model.index(row, column)).toString();
}

}  // namespace

class ResultModelTest : public QObject {
  Q_OBJECT

 private slots:
  void HeaderCaptions() {
    ResultModel model;
    QCOMPARE(model.columnCount(), 2);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("标题"));
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("URL"));
  }

  void RowsKeepTheirOrderAndDuplicates() {
    ResultModel model;
    model.AppendRow("b", "http://b");
    model.AppendRow("a", "http://a");
    model.AppendRow("b", "http://b");
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(Cell(model, 0, 0), QStringLiteral("b"));
    QCOMPARE(Cell(model, 1, 1), QStringLiteral("http://a"));
    QCOMPARE(Cell(model, 2, 0), QStringLiteral("b"));
    model.RemoveAllRows();
    QCOMPARE(model.rowCount(), 0);
  }

  void CellsShowGbkAsText_data() {
    QTest::addColumn<QByteArray>("gbk");
    QTest::addColumn<QString>("shown");
    QTest::newRow("Chinese") << QByteArray(jichuan::Utf8ToGbk("西昌新闻").c_str())
                             << QStringLiteral("西昌新闻");
    QTest::newRow("lone lead byte at the end")
        << QByteArray("ab\x81") << QStringLiteral("ab\uFFFD");
    QTest::newRow("empty") << QByteArray() << QString();
  }
  void CellsShowGbkAsText() {
    QFETCH(QByteArray, gbk);
    QFETCH(QString, shown);
    ResultModel model;
    model.AppendRow(jichuan::test_support::Bytes(gbk), jichuan::test_support::Bytes(gbk));
    QCOMPARE(Cell(model, 0, 0), shown);
    QCOMPARE(Cell(model, 0, 1), shown);
    QCOMPARE(model.Row(0).url, jichuan::test_support::Bytes(gbk));  // the bytes themselves stay
  }

  // A title shows on one line, its tool tip whole; the row keeps its bytes.
  // The URL is never reshaped.
  void TitlesShowOnOneLine_data() {
    QTest::addColumn<QByteArray>("title");
    QTest::addColumn<QString>("shown");
    QTest::newRow("begins with a line break, as on the 2018 page")
        << QByteArray("\n        IP\n        ") << QStringLiteral("         IP         ");
    QTest::newRow("CR LF inside") << QByteArray("a\r\nb") << QStringLiteral("a b");
    QTest::newRow("tab") << QByteArray("a\tb") << QStringLiteral("a b");
    QTest::newRow("Chinese after a break")
        << QByteArray(("\n" + jichuan::Utf8ToGbk("百度")).c_str()) << QStringLiteral(" 百度");
    QTest::newRow("plain") << QByteArray("IP") << QStringLiteral("IP");
  }
  void TitlesShowOnOneLine() {
    QFETCH(QByteArray, title);
    QFETCH(QString, shown);
    const QByteArray url = "http://a/\nb";
    ResultModel model;
    model.AppendRow(jichuan::test_support::Bytes(title), jichuan::test_support::Bytes(url));
    QCOMPARE(Cell(model, 0, 0), shown);
    const QString whole = QString::fromStdString(jichuan::GbkToUtf8(title.toStdString()));
    QCOMPARE(model.data(model.index(0, 0), Qt::ToolTipRole).toString(), whole);
    QCOMPARE(Cell(model, 0, 1), QString::fromLatin1(url));
    QCOMPARE(model.data(model.index(0, 1), Qt::ToolTipRole).toString(), QString::fromLatin1(url));
    QCOMPARE(model.Row(0).title, jichuan::test_support::Bytes(title));
  }
};

JICHUAN_APP_TEST_MAIN(ResultModelTest)
#include "result_model_test.moc"
