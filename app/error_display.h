// The error display: how a failure reaches the user. Every failure is shown in
// one error box, a modal critical message box captioned with the application
// title, with the failure's message and one OK button; the program then goes on.
#pragma once

#include <functional>

#include "search/byte_text.h"

namespace jichuan {

// Shows one error box and returns when the user has dismissed it.
using ErrorBoxFunction = std::function<void(const ByteText& caption, const ByteText& text)>;

// Puts `box` in the place of the message box that every error box goes through
// and gives back the one it replaces. For tests, so that no modal box waits.
ErrorBoxFunction ReplaceErrorBox(ErrorBoxFunction box);

// One error box captioned with the application title, showing `text` as it
// stands (already under the full-stop rule): what the failure guards
// (desktop/failure_guard.h) call.
void ShowErrorText(const ByteText& text);

}  // namespace jichuan
