// The two guards through which every failure reaches the error box: the one
// around start-up and the one around each event handler.
#pragma once

#include <functional>

#include "search/byte_text.h"

namespace jichuan {

// Shows one error box with `text` (already under the full-stop rule) and
// returns when it is dismissed.
using ErrorTextDisplay = std::function<void(const ByteText& text)>;

// Runs the start-up steps. A Failure escaping them is shown under the
// full-stop rule, the silent kind included; exhausted memory (std::bad_alloc)
// as "Out of memory."; any other thrown object as an empty text. Returns the
// program's exit status: 0 in every case.
int RunStartUpGuarded(const std::function<void()>& start_up, const ErrorTextDisplay& show);

// Runs one event handler. A Failure escaping it is shown under the full-stop
// rule, except the silent kind, which shows nothing; exhausted memory as "Out
// of memory.". Any other thrown object is not the system's and goes on up.
// Returns normally after showing, so the next event is handled as usual.
void RunHandlerGuarded(const std::function<void()>& handler, const ErrorTextDisplay& show);

}  // namespace jichuan
