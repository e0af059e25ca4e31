// The guard around opening the window system. The toolkit ends the process
// with an abort (and a core file) when no platform can be opened: no X server
// behind DISPLAY, no Wayland compositor, a platform plugin that will not load.
#pragma once

namespace jichuan {

// While it lives, a fatal message of the toolkit ends the process with the one
// sentence `no_display_sentence` on standard error and exit status 0; every
// other message is held back. When it ends without such a message, the held
// messages go out as they would have, in their order.
//
// Example: { DisplayGuard guard("x: there is no display."); make the QApplication; }
class DisplayGuard {
 public:
  explicit DisplayGuard(const char* no_display_sentence);
  ~DisplayGuard();
  DisplayGuard(const DisplayGuard&) = delete;
  DisplayGuard& operator=(const DisplayGuard&) = delete;
};

}  // namespace jichuan
