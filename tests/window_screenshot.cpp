// Builds the main window, runs one search whose page comes from a saved file
// instead of the network, selects the first row and saves a picture of the
// window. With a second picture file it then starts another search whose page
// comes late and saves a picture of the window while that search waits. Used
// by scripts/screenshot; not a test.
//   window_screenshot PAGE_FILE KEYWORD_UTF8 OUTPUT_PNG [WAITING_PNG]
#include <QApplication>
#include <QPixmap>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "app/Unit1.h"
#include "app/application.h"
#include "app/error_display.h"
#include "search/byte_text.h"
#include "search/failure.h"

namespace {

jichuan::ByteText ReadWholeFile(const char* path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw jichuan::Failure(jichuan::ByteText("cannot read the page file"));
  return jichuan::ByteText(
      std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()));
}

// The saved page, given at once the first time and, later, only once `release` is set.
jichuan::FetchPageFunction SavedPage(const jichuan::ByteText& page, std::atomic<bool>& release) {
  return [&page, &release, calls = 0](const jichuan::ByteText&) mutable {
    if (calls++ > 0) {
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return page;
  };
}

bool Save(QWidget& window, const char* path) {
  return window.grab().save(QString::fromLocal8Bit(path), "PNG");
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: %s PAGE_FILE KEYWORD_UTF8 OUTPUT_PNG [WAITING_PNG]\n", argv[0]);
    return 2;
  }
  jichuan::Application application(argc, argv);
  const jichuan::ByteText page = ReadWholeFile(argv[1]);
  std::atomic<bool> release{false};
  TForm1 form(jichuan::ByteText("http://saved.page/s?ie=gbk&wd="), SavedPage(page, release));
  form.show();
  form.ledKeyword->setText(QString::fromUtf8(argv[2]));
  form.Button1Click(form.Button1);
  form.lvResult->selectRow(0);
  bool saved = false;
  bool waiting_saved = argc == 4;
  QTimer::singleShot(500, [&] {
    saved = Save(form, argv[3]);
    if (argc == 5) {
      QTimer::singleShot(700, [&] {
        waiting_saved = Save(form, argv[4]);
        release = true;
      });
      form.Button1Click(form.Button1);  // waits here, the window painting, until released
    }
    application.quit();
  });
  application.exec();
  std::printf("%d rows, picture %s", form.lvResult->Rows().rowCount(),
              saved ? "saved" : "NOT saved");
  if (argc == 5) std::printf(", waiting picture %s", waiting_saved ? "saved" : "NOT saved");
  std::printf("\n");
  return saved && waiting_saved ? 0 : 1;
}
