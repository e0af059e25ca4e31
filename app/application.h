// The application object: runs the event loop, owns the forms, sends every
// failure that escapes an event handler to the error display, and has the
// toolkit's own texts (an error box's button among them) speak the desktop's
// language where Qt's translations hold it: "确定" under zh_CN, "OK" under C.
#pragma once

#include <QApplication>
#include <QTranslator>
#include <QWidget>
#include <memory>
#include <vector>

namespace jichuan {

class Application : public QApplication {
 public:
  // `argc` and `argv` must outlive the object, as for QApplication.
  Application(int& argc, char** argv);
  ~Application() override;

  // Delivers one event. A Failure (or exhausted memory) escaping its handler
  // ends that handler only: it goes to the error display and the next event is
  // delivered as usual.
  bool notify(QObject* receiver, QEvent* event) override;

  // Creates a form owned by this object and stores it in `instance`. The first
  // form created is the main form.
  template <class Form>
  void CreateForm(Form*& instance) {
    auto form = std::make_unique<Form>();
    instance = form.get();
    forms_.push_back(std::move(form));
  }

  // Shows the main form in the state the process was started with and runs the
  // event loop until the main form closes.
  void Run();

 private:
  QTranslator toolkit_texts_;
  std::vector<std::unique_ptr<QWidget>> forms_;
};

}  // namespace jichuan
