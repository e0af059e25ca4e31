// The application title: the caption of every error box.
#pragma once

#include "search/byte_text.h"

namespace jichuan {

// The title of a program whose executable file (folder already removed) is
// `file_name`: the name cut before its first ".", every character after the
// first with A-Z lower-cased, everything else kept. The first character stays
// as it is, whether one byte or two. "SAMPLE.TOOL.EXE" gives "Sample".
ByteText TitleFromFileName(const ByteText& file_name);

// This program's title, from the file name of its running executable. Empty
// when no application object exists yet.
ByteText ApplicationTitle();

}  // namespace jichuan
