// Where the program's zero-filled work blocks come from.
#pragma once

#include <cstddef>

#include "table/table_report.h"

namespace hdrvue {

// A pair of calls that request a zero-filled block of `bytes` bytes (nullptr
// when none is had) and give it back. Tests put in one that fails.
struct MemorySource {
  void* (*request)(std::size_t bytes);
  void (*release)(void* block, std::size_t bytes);
};

// Requests the table report's three blocks from `memory`, all three before
// any is tested.
WorkBuffers request_work_buffers(const MemorySource& memory);

// The system's memory (memory.cc). Large blocks are mapped straight from the
// kernel, which hands them out zeroed: the 64 KiB header buffer is then
// neither cleared byte by byte nor touched beyond the pages a header fills.
extern const MemorySource kSystemMemory;

// The platform's part of kSystemMemory: a zero-filled block of `bytes`
// bytes mapped from the system (mmap on Unix, VirtualAlloc on Windows), or
// nullptr when none is had, and the return of one: memory_posix.cc,
// memory_win32.cc.
void* map_zeroed(std::size_t bytes);
void unmap(void* block, std::size_t bytes);

}  // namespace hdrvue
