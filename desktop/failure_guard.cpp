/*
 * Both guards turn exceptions from a callback into error box texts, passing known messages through
 * ApplyFullStopRule first.
 */
#include "desktop/failure_guard.h"

#include <new>

#include "search/failure.h"

namespace jichuan {

int RunStartUpGuarded(const std::function<void()>& start_up, const ErrorTextDisplay& show) {
  try {
    start_up();
  } catch (const Failure& failure) {
    show(ApplyFullStopRule(failure.Message()));
  } catch (const std::bad_alloc&) {
    show(ApplyFullStopRule(OutOfMemoryFailure().Message()));
  } catch (...) {
    // An object of unknown type carries no message to read, so the box gets an empty text.
    show(ByteText());
  }
  return 0;
}

void RunHandlerGuarded(const std::function<void()>& handler, const ErrorTextDisplay& show) {
  try {
    // SilentFailure has to be caught before Failure, since the first matching handler wins.
    handler();
  } catch (const SilentFailure&) {
  } catch (const Failure& failure) {
    show(ApplyFullStopRule(failure.Message()));
  } catch (const std::bad_alloc&) {
    show(ApplyFullStopRule(OutOfMemoryFailure().Message()));
  }
}

}  // namespace jichuan
