// The result page scan: cuts a GBK page into "<h3 " blocks and turns each block
// into one result row (title, URL). Not an HTML parser: only the byte sequences
// "<h3 ", "</h3>", " href", double quotes, "<" and ">" matter.
#pragma once

#include <cstdint>
#include <string_view>

#include "search/byte_text.h"
#include "search/search_run.h"

namespace jichuan {

// Appends the row of one block to `rows` and returns true, always.
// URL: the bytes between the first two double quotes after the first " href";
// with one quote only, all after it; with none, the block from "href" on; with
// no " href", the whole block.
// Title: the block with every span from the first "<" through the first ">"
// after it removed, again and again from the front, until no "<" is left or no
// ">" follows the first one; then that "<" and all after it stay.
// Every "<", ">", quote and " href" counts only where it starts a character
// (GBK trail bytes are skipped, judged on the text as it stands after earlier
// removals), and only before the block's first zero byte: bytes after a zero
// byte stay in the title as they are. Linear in the block's length.
bool ParseResultBlock(std::string_view block, ResultRows& rows);

// Appends one row per "<h3 " of `page`, in page order, for the block from that
// "<h3 " up to the first "</h3>" after it (the empty block when none follows);
// blocks may overlap. Throws OutOfMemoryFailure instead of appending a row that
// would make what the rows of this scan cost (RowMemoryCost, search_run.h) pass
// `row_memory_bound` bytes; the rows appended before stay. Linear in the
// page's length plus the row text.
void ScanGbkPage(const ByteText& page, ResultRows& rows,
                 int64_t row_memory_bound = kRowMemoryBound);

}  // namespace jichuan
