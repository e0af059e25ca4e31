// The memory a saved page is read into, readied so that reading it costs as
// few faults of fresh pages as the system allows.
#pragma once

#include <cstddef>

namespace jichuan {

// The capacity to give a buffer for `size` bytes: `size` itself, or more where
// rounding it up lets the system back it with whole huge pages (Linux, for a
// page of 256 KiB or more). Never less than `size`.
size_t PageBufferCapacity(size_t size);

// Readies the fresh buffer [data, data + capacity), of which the first `size`
// bytes are about to be written. Where the system knows no such request, the
// buffer simply faults in as it is used; nothing here can fail.
void PrepareFreshPageMemory(char* data, size_t size, size_t capacity);

}  // namespace jichuan
