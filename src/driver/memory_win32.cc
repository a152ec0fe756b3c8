#include <windows.h>

#include <cstdlib>

#include "driver/memory.h"

namespace hdrvue {
namespace {

// From this size on a block comes straight from VirtualAlloc, zeroed and
// touched only where used; below it, from the heap. Both calls decide by
// the size alone, so they always agree.
constexpr std::size_t kMappedFrom = std::size_t{16} * 1024;

void* request_zeroed(std::size_t bytes) {
  if (bytes < kMappedFrom) return std::calloc(1, bytes);
  return VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
}

void release_zeroed(void* block, std::size_t bytes) {
  if (block == nullptr) return;
  if (bytes < kMappedFrom) {
    std::free(block);
  } else {
    VirtualFree(block, 0, MEM_RELEASE);
  }
}

}  // namespace

const MemorySource kSystemMemory = {request_zeroed, release_zeroed};

}  // namespace hdrvue
