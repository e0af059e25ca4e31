/*
 * Keeps page buffers at the size asked and prepares nothing.
 */
#include "cli/run/page_memory.h"

namespace jichuan {

size_t PageBufferCapacity(size_t size) { return size; }

void PrepareFreshPageMemory(char*, size_t, size_t) {}

}  // namespace jichuan
