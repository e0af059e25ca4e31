// Slow work on a thread of its own while the window thread waits its own way.
#pragma once

#include <functional>

#include "search/byte_text.h"

namespace jichuan {

// Runs `work` on a thread of its own and returns what it returned; what it
// threw is thrown again here, on the calling thread. Meanwhile `wait` runs on
// the calling thread and must return once `signal_done` has run, which the new
// thread calls as soon as `work` has ended, whether it returned or threw. The
// new thread has ended before this returns or throws, also when `wait` throws.
// When no thread can be started, `work` runs on the calling thread as a plain
// blocking call and neither `signal_done` nor `wait` runs.
//
// Example: a window toolkit's `wait` runs a local event loop that keeps the
// windows painting, and its `signal_done` posts that loop its end.
ByteText RunOnOwnThread(const std::function<ByteText()>& work,
                        const std::function<void()>& signal_done,
                        const std::function<void()>& wait);

}  // namespace jichuan
