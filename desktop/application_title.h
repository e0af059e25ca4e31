// The application title: the taskbar button's text and the caption of every
// error box, taken from the executable's file name.
#pragma once

#include "search/byte_text.h"

namespace jichuan {

// The title of a program whose executable file (folder already removed) is
// `file_name`: the name cut before its first ".", every character after the
// first with A-Z lower-cased, everything else kept. The first character stays
// as it is, whether one byte or two; a GBK trail byte in A-Z is not a letter.
// "SAMPLE.TOOL.EXE" gives "Sample", ".hidden" gives "", "JICHUAN" gives "Jichuan".
ByteText TitleFromFileName(const ByteText& file_name);

// The file name of `path` without its folder: what follows the last "\" or "/"
// that is not the trail byte of a GBK character. "C:\\Apps\\JICHUAN.EXE" gives
// "JICHUAN.EXE"; a path without a separator is its own file name.
ByteText FileNameOfPath(const ByteText& path);

}  // namespace jichuan
