// The result page scan written out step by step, cutting the page and each
// block with DeleteRange, CopyRange, FindBytes and FindText as the scan is
// defined. Quadratic on hostile pages; the truth the fast scan is checked
// against.
#pragma once

#include "search/byte_text.h"
#include "search/search_run.h"

namespace jichuan::reference {

// Appends one row for `block` and returns true.
bool ParseResultBlock(ByteText block, ResultRows& rows);

// Consumes its own copy of `page` from the front, one row per "<h3 ".
void ScanGbkPage(ByteText page, ResultRows& rows);

}  // namespace jichuan::reference
