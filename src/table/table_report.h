// The table report: the header summary, one line per field and the dialect.
#pragma once

#include <cstdint>
#include <cstdio>

#include "driver/memory.h"

namespace hdrvue {

// The three zero-filled blocks the program requests at start. The table
// report reads the header into `header` and prints each field's name and
// type from the other two; it releases all three when it has printed.
struct WorkBuffers {
  std::uint8_t* header;  // kHeaderBufferSize bytes
  char* field_name;      // kFieldNameBufferSize bytes
  char* field_type;      // kFieldTypeBufferSize bytes
  const MemorySource* memory;

  // True when all three requests were met.
  bool complete() const {
    return header != nullptr && field_name != nullptr && field_type != nullptr;
  }
};

// Requests the three blocks from `memory`, all three before any is tested.
WorkBuffers request_work_buffers(const MemorySource& memory);

// Releases the three blocks, in the order they were requested.
void release_work_buffers(WorkBuffers& buffers);

// Reads a table header from `table` (positioned at its start) and prints the
// report. Returns false, having printed nothing and released nothing, when
// the first byte is not a table signature; otherwise prints the report,
// releases the buffers and returns true. Reads at most the header.
bool print_table_report(FILE* table, WorkBuffers& buffers);

// print_table_report(), or, for a file that is not a table, the refusal
// message and the end of the program with status 1.
void report_table(FILE* table, WorkBuffers& buffers);

}  // namespace hdrvue
