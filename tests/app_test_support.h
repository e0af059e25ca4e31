// Helpers shared by the window's Qt Test programs: the application object the
// program really uses, and recorders that stand in for the error box and the
// desktop's opener so that no test waits on a modal box or starts a browser.
#pragma once

#include <QByteArray>
#include <QtTest/QtTest>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/application.h"
#include "app/error_display.h"
#include "app/url_opener.h"
#include "search/byte_text.h"

namespace jichuan::test_support {

inline ByteText Bytes(const QByteArray& bytes) {
  return ByteText(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

inline QByteArray ToQByteArray(const ByteText& text) {
  return QByteArray(text.View().data(), text.Length());
}

// Runs what the last input left queued, such as a handler held back while a
// search waited, which runs as an event of its own once the search is over.
inline void RunHandlers() { QCoreApplication::sendPostedEvents(); }

struct ShownBox {
  ByteText caption;
  ByteText text;
};

// Records every error box instead of showing it, while it lives.
class ErrorBoxRecorder {
 public:
  ErrorBoxRecorder()
      : previous_(ReplaceErrorBox([this](const ByteText& caption, const ByteText& text) {
          boxes_.push_back({caption, text});
        })) {}
  ~ErrorBoxRecorder() { ReplaceErrorBox(std::move(previous_)); }
  ErrorBoxRecorder(const ErrorBoxRecorder&) = delete;
  ErrorBoxRecorder& operator=(const ErrorBoxRecorder&) = delete;

  const std::vector<ShownBox>& Boxes() const { return boxes_; }

 private:
  std::vector<ShownBox> boxes_;
  ErrorBoxFunction previous_;
};

// Records every address handed to the desktop's opener instead of opening it.
class OpenerRecorder {
 public:
  OpenerRecorder()
      : previous_(
            ReplaceUrlOpener([this](const ByteText& address) { opened_.push_back(address); })) {}
  ~OpenerRecorder() { ReplaceUrlOpener(std::move(previous_)); }
  OpenerRecorder(const OpenerRecorder&) = delete;
  OpenerRecorder& operator=(const OpenerRecorder&) = delete;

  const std::vector<ByteText>& Opened() const { return opened_; }

 private:
  std::vector<ByteText> opened_;
  UrlOpenerFunction previous_;
};

}  // namespace jichuan::test_support

// A Qt Test main that runs `TestClass` under the program's own application
// object, so failures escaping handlers reach the error display as they do in
// the program.
#define JICHUAN_APP_TEST_MAIN(TestClass)    \
  int main(int argc, char* argv[]) {        \
    jichuan::Application app(argc, argv);   \
    TestClass test;                         \
    return QTest::qExec(&test, argc, argv); \
  }
