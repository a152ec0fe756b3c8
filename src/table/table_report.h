// The table report: the header summary, one line per field and the dialect.
#pragma once

#include <cstdint>
#include <cstdio>

#include "driver/memory.h"
#include "driver/report_outcome.h"

namespace hdrvue {

// The three zero-filled blocks the program requests at start. The table
// report reads the header into `header` and prints each field's name and
// type from the other two; it releases all three when it has printed.
struct WorkBuffers {
  std::uint8_t* header;  // kHeaderBufferSize bytes
  char* field_name;      // kShownNameBufferSize bytes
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
// report, releases the buffers and returns printed. Prints nothing and
// releases nothing when the first byte is not a table signature
// (not_a_table), or when reading or seeking the file fails (unreadable, with
// the errno); the end of the file is not a failure. Reads at most the header.
ReportOutcome print_table_report(FILE* table, WorkBuffers& buffers);

// print_table_report(), or the matching refusal and the end of the program
// with status 1. `shown_name` names the file in the read-failure message.
void report_table(FILE* table, WorkBuffers& buffers, const char* shown_name);

}  // namespace hdrvue
