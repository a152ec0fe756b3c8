#include "driver/memory.h"

#include <cstdlib>

namespace hdrvue {
namespace {

// From this size on a block is mapped; below it, it comes from the heap.
// Both calls decide by the size alone, so they always agree.
constexpr std::size_t kMappedFrom = std::size_t{16} * 1024;

void* request_zeroed(std::size_t bytes) {
  return bytes < kMappedFrom ? std::calloc(1, bytes) : map_zeroed(bytes);
}

void release_zeroed(void* block, std::size_t bytes) {
  if (block == nullptr) return;
  if (bytes < kMappedFrom) {
    std::free(block);
  } else {
    unmap(block, bytes);
  }
}

}  // namespace

const MemorySource kSystemMemory = {request_zeroed, release_zeroed};

}  // namespace hdrvue
