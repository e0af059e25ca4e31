// The error display: how a failure reaches the user. Every failure is shown in
// one error box, a modal critical message box captioned with the application
// title, with the failure's message and one OK button; the program then goes on.
#pragma once

#include <functional>

#include "search/byte_text.h"
#include "search/failure.h"

namespace jichuan {

// Shows one error box and returns when the user has dismissed it.
using ErrorBoxFunction = std::function<void(const ByteText& caption, const ByteText& text)>;

// Puts `box` in the place of the message box that every error box goes through
// and gives back the one it replaces. For tests, so that no modal box waits.
ErrorBoxFunction ReplaceErrorBox(ErrorBoxFunction box);

// One error box captioned with the application title, showing `text` as it
// stands (already under the full-stop rule): what the failure guards call.
void ShowErrorText(const ByteText& text);

// The show step: the failure's message under the full-stop rule, in an error
// box captioned with the application title.
void ShowFailure(const Failure& failure);

// What a failure escaping an event handler comes to: nothing for the silent
// kind, the show step for every other kind.
void DisplayFailure(const Failure& failure);

}  // namespace jichuan
