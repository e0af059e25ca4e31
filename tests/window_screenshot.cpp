// Builds the main window, runs one search whose page comes from a saved file
// instead of the network, selects the first row and saves a picture of the
// window. Used by scripts/screenshot; not a test.
//   window_screenshot PAGE_FILE KEYWORD_UTF8 OUTPUT_PNG
#include <QApplication>
#include <QPixmap>
#include <QTimer>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "app/Unit1.h"
#include "app/application.h"
#include "app/error_display.h"
#include "search/byte_text.h"

namespace {

jichuan::ByteText ReadWholeFile(const char* path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw jichuan::Failure(jichuan::ByteText("cannot read the page file"));
  return jichuan::ByteText(
      std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s PAGE_FILE KEYWORD_UTF8 OUTPUT_PNG\n", argv[0]);
    return 2;
  }
  jichuan::Application application(argc, argv);
  const jichuan::ByteText page = ReadWholeFile(argv[1]);
  TForm1 form(jichuan::ByteText("http://saved.page/s?ie=gbk&wd="),
              [&page](const jichuan::ByteText&) { return page; });
  form.show();
  form.ledKeyword->setText(QString::fromUtf8(argv[2]));
  form.Button1Click(form.Button1);
  form.lvResult->selectRow(0);
  int status = 1;
  QTimer::singleShot(500, [&] {
    status = form.grab().save(QString::fromLocal8Bit(argv[3]), "PNG") ? 0 : 1;
    application.quit();
  });
  application.exec();
  std::printf("%d rows, picture %s\n", form.lvResult->Rows().rowCount(),
              status == 0 ? "saved" : "NOT saved");
  return status;
}
