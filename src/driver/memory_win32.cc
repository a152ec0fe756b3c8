/*
 * Reserves and commits zeroed pages in one call; MEM_RELEASE requires size 0, so unmap ignores its
 * byte count.
 */
#include <windows.h>

#include "driver/memory.h"

namespace hdrvue {

void* map_zeroed(std::size_t bytes) {
  return VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
}

void unmap(void* block, std::size_t) { VirtualFree(block, 0, MEM_RELEASE); }

}  // namespace hdrvue
