// The table report: the file header, one line per field and the dialect.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "report_outcome.h"

namespace hdrvue {

// The three zero-filled blocks the program requests at start. The table
// report reads the header into `header` and prints each field's name and
// type from the other two; it releases all three when it has printed.
struct WorkBuffers {
  std::uint8_t* header;  // kHeaderBufferSize bytes
  char* field_name;      // kShownNameBufferSize bytes
  char* field_type;      // kFieldTypeBufferSize bytes
  // Gives a block back to where it was requested from.
  void (*release)(void* block, std::size_t bytes);

  // True when all three requests were met.
  bool complete() const {
    return header != nullptr && field_name != nullptr && field_type != nullptr;
  }
};

// Releases the three blocks, in the order they were requested.
void release_work_buffers(WorkBuffers& buffers);

// Reads a table header from `table` (positioned at its start) and prints the
// report, releases the buffers and returns printed. Prints nothing and
// releases nothing when the first byte is not a table signature
// (not_a_table), or when reading or seeking the file fails (unreadable, with
// the errno); the end of the file is not a failure. Reads at most the header.
ReportOutcome report_table(FILE* table, WorkBuffers& buffers);

}  // namespace hdrvue
