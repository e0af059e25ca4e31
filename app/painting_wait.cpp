#include "app/painting_wait.h"

#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <exception>
#include <system_error>
#include <thread>
#include <utility>

namespace jichuan {
namespace {

class WaitCursor {
 public:
  WaitCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
  ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

ByteText RunWhileWindowsPaint(const std::function<ByteText()>& work) {
  ByteText result;
  std::exception_ptr failure;
  QEventLoop loop;
  std::jthread worker;  // joined however this ends, before `loop` goes
  try {
    worker = std::jthread([&] {
      try {
        result = work();
      } catch (...) {
        failure = std::current_exception();
      }
      // Queued: the loop may not have started yet, and it lives on the other thread.
      QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
  } catch (const std::system_error&) {
    return work();
  }
  {
    const WaitCursor cursor;
    loop.exec(QEventLoop::ExcludeUserInputEvents);
  }
  worker.join();  // the worker's writes to result and failure happen before this returns
  if (failure) std::rethrow_exception(failure);
  return result;
}

}  // namespace jichuan
