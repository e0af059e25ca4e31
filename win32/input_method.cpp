/*
 * Finds an input method by its description and switches the keyboard layout to it or back to the
 * system default. Both switches do nothing unless the system is a double-byte one, and a name that
 * isn't found falls back to the default layout.
 */
#include "win32/input_method.h"

#include <imm.h>

#include <string>
#include <vector>

#include "win32/wide_text.h"

namespace jichuan::win32 {
namespace {

bool IsEastAsianSystem() { return GetSystemMetrics(SM_DBCSENABLED) != 0; }

HKL DefaultLayout() {
  HKL layout = nullptr;
  SystemParametersInfoW(SPI_GETDEFAULTINPUTLANG, 0, &layout, 0);
  return layout;
}

std::wstring DescriptionOf(HKL layout) {
  // Called without a buffer, it only tells the length, terminator not counted; 0 means no
  // description.
  const UINT length = ImmGetDescriptionW(layout, nullptr, 0);
  if (length == 0) return std::wstring();
  std::wstring text(length + 1, L'\0');
  text.resize(ImmGetDescriptionW(layout, text.data(), length + 1));
  return text;
}

}  // namespace

HKL FindInputMethod(const ByteText& name) {
  const int count = GetKeyboardLayoutList(0, nullptr);
  std::vector<HKL> layouts(static_cast<size_t>(count > 0 ? count : 0));
  if (count > 0) GetKeyboardLayoutList(count, layouts.data());
  const std::wstring wanted = WideText(name);
  for (HKL layout : layouts) {
    if (ImmIsIME(layout) && DescriptionOf(layout) == wanted) return layout;
  }
  return nullptr;
}

void SwitchToInputMethod(const ByteText& name) {
  if (!IsEastAsianSystem()) return;
  const HKL wanted = FindInputMethod(name);
  const HKL fallback = DefaultLayout();
  // With neither a match nor a default layout this is null, and the current layout stays.
  const HKL layout = wanted != nullptr && wanted != fallback ? wanted : fallback;
  if (layout != nullptr) ActivateKeyboardLayout(layout, 0);
}

void SwitchToDefaultInputMethod() {
  if (!IsEastAsianSystem()) return;
  if (const HKL layout = DefaultLayout(); layout != nullptr) ActivateKeyboardLayout(layout, 0);
}

}  // namespace jichuan::win32
