/*
 * Synthesizes key strokes and left clicks with SendInput, each press and its release queued in one
 * call.
 */
#include "tests/system_input.h"

namespace jichuan::test_support {

void TypeOnKeyboard(const char* letters) {
  for (const char* letter = letters; *letter != '\0'; ++letter) {
    INPUT keys[2] = {};
    for (INPUT& key : keys) {
      key.type = INPUT_KEYBOARD;
      // A letter's virtual key code is its capital's character code: 'c' gives 'C'.
      key.ki.wVk = static_cast<WORD>(*letter - 'a' + 'A');
    }
    keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, keys, sizeof(INPUT));
  }
}

void ClickOnScreen(POINT point) {
  // The button events carry no position, so the pointer must be there first.
  SetCursorPos(point.x, point.y);
  INPUT buttons[2] = {};
  for (INPUT& button : buttons) button.type = INPUT_MOUSE;
  buttons[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  buttons[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, buttons, sizeof(INPUT));
}

POINT MiddleOf(HWND window) {
  RECT place;
  GetWindowRect(window, &place);
  return {(place.left + place.right) / 2, (place.top + place.bottom) / 2};
}

}  // namespace jichuan::test_support
