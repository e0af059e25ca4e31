// The guard around the program's start-up: initialising the application
// object, creating the main form and running the event loop.
#pragma once

#include <functional>

namespace jichuan {

// Runs `start_up`. A Failure that escapes it is shown by the show step of the
// error display; any other thrown object is shown as a failure with an empty
// message. Returns the program's exit status: 0 in every case.
int RunStartUpGuarded(const std::function<void()>& start_up);

}  // namespace jichuan
