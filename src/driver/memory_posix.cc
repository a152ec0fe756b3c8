/*
 * Maps blocks as private anonymous pages, which arrive zeroed, and turns mmap's MAP_FAILED, which
 * is not null, into nullptr.
 */
#include <sys/mman.h>

#include "driver/memory.h"

namespace hdrvue {

void* map_zeroed(std::size_t bytes) {
  void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return block == MAP_FAILED ? nullptr : block;
}

void unmap(void* block, std::size_t bytes) { munmap(block, bytes); }

}  // namespace hdrvue
