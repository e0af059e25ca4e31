// Waiting for slow work on the window thread without freezing the windows.
#pragma once

#include <functional>

#include "search/byte_text.h"

namespace jichuan {

// Runs `work` on a thread of its own and returns what it returned; what it
// threw is thrown again here, on the calling thread. Meanwhile the calling
// (window) thread waits in a local event loop that goes on repainting the
// windows and running timers, while user input (keys, mouse, wheel, touch) is
// held back and delivered once the wait is over. The wait cursor shows over
// every window of the program until then. When no thread can be started,
// `work` runs on the calling thread as a plain blocking call.
//
// The wait ends early only when the application quits; the call still returns
// only once `work` has ended.
ByteText RunWhileWindowsPaint(const std::function<ByteText()>& work);

}  // namespace jichuan
