// Choosing the keyword box's input method by its name.
#pragma once

#include <windows.h>

#include "search/byte_text.h"

namespace jichuan::win32 {

// The installed keyboard layout whose input method is called `name` (GBK, as
// the system describes it), or null when none is.
HKL FindInputMethod(const ByteText& name);

// On a system with an East Asian (double-byte) locale: switches in the input
// method called `name` when it is installed and is not the default layout,
// and the default layout otherwise. Elsewhere it does nothing.
void SwitchToInputMethod(const ByteText& name);

// On a system with an East Asian locale, brings the default layout back.
void SwitchToDefaultInputMethod();

}  // namespace jichuan::win32
