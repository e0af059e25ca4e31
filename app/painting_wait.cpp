#include "app/painting_wait.h"

#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>

#include "desktop/own_thread.h"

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
  QEventLoop loop;  // outlives the worker, which ends it
  return RunOnOwnThread(
      work,
      // Queued: the loop may not have started yet, and it lives on the other thread.
      [&loop] { QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection); },
      [&loop] {
        const WaitCursor cursor;
        loop.exec(QEventLoop::ExcludeUserInputEvents);
      });
}

}  // namespace jichuan
