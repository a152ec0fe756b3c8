// libFuzzer target: the table report on any bytes.
#include "driver/memory.h"
#include "fuzz_support.h"
#include "table/table_header.h"
#include "table/table_report.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace hdrvue;
  FILE* table = fuzzing::open_bytes(data, size);
  // Requested afresh for each input.
  WorkBuffers buffers = request_work_buffers(kSystemMemory);
  fuzzing::check_report([&] {
    // Any ending but printed releases the buffers here.
    if (report_table(table, buffers).ending != ReportOutcome::Ending::printed) {
      release_work_buffers(buffers);
    }
  });
  // Closed only after the check, since the report reads from this stream.
  std::fclose(table);
  return 0;
}
