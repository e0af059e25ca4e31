// The crossing between the system's GBK byte text and the toolkit's UTF-16
// strings. Only the window converts; everything behind it stays GBK.
#pragma once

#include <QString>

#include "search/byte_text.h"

namespace jichuan {

// GBK bytes for display; a byte that starts no GBK character shows as U+FFFD.
QString ToDisplayText(const ByteText& gbk);

// What the user typed, as GBK; a character GBK cannot hold becomes "?".
ByteText FromDisplayText(const QString& text);

}  // namespace jichuan
