/*
 * Turns what start-up throws into a displayed failure; exhausted memory gets its own Failure
 * instead of the catch-all's empty one.
 */
#include "app/start_up_guard.h"

#include <new>

#include "app/error_display.h"
#include "search/failure.h"

namespace jichuan {

int RunStartUpGuarded(const std::function<void()>& start_up) {
  try {
    start_up();
  } catch (const Failure& failure) {
    ShowFailure(failure);
  } catch (const std::bad_alloc&) {
    ShowFailure(OutOfMemoryFailure());
  } catch (...) {
    ShowFailure(Failure(ByteText()));
  }
  return 0;
}

}  // namespace jichuan
