#include "driver/memory.h"

#include <cstdint>
#include <cstdlib>

#include "table/field_name.h"
#include "table/table_header.h"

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

WorkBuffers request_work_buffers(const MemorySource& memory) {
  WorkBuffers buffers;
  buffers.header = static_cast<std::uint8_t*>(memory.request(kHeaderBufferSize));
  buffers.field_name = static_cast<char*>(memory.request(kShownNameBufferSize));
  buffers.field_type = static_cast<char*>(memory.request(kFieldTypeBufferSize));
  buffers.release = memory.release;
  return buffers;
}

}  // namespace hdrvue
