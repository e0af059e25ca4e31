// The application title: the caption of every error box.
#pragma once

#include "desktop/application_title.h"
#include "search/byte_text.h"

namespace jichuan {

// This program's title, from the file name of its running executable. Empty
// when no application object exists yet.
ByteText ApplicationTitle();

}  // namespace jichuan
