#include "desktop/own_thread.h"

#include <exception>
#include <system_error>
#include <thread>

namespace jichuan {

ByteText RunOnOwnThread(const std::function<ByteText()>& work,
                        const std::function<void()>& signal_done,
                        const std::function<void()>& wait) {
  ByteText result;
  std::exception_ptr failure;
  std::jthread worker;  // joined however this ends, before what it writes to goes
  try {
    worker = std::jthread([&] {
      try {
        result = work();
      } catch (...) {
        failure = std::current_exception();
      }
      signal_done();
    });
  } catch (const std::system_error&) {
    return work();
  }
  wait();
  worker.join();  // the worker's writes to result and failure happen before this returns
  if (failure) std::rethrow_exception(failure);
  return result;
}

}  // namespace jichuan
