#include "table/table_report.h"

#include <cinttypes>
#include <cstring>

#include "console/output.h"
#include "console/safe_text.h"
#include "driver/hdrvue.h"
#include "table/table_header.h"

namespace hdrvue {

WorkBuffers request_work_buffers(const MemorySource& memory) {
  WorkBuffers buffers;
  buffers.header = static_cast<std::uint8_t*>(memory.request(kHeaderBufferSize));
  buffers.field_name = static_cast<char*>(memory.request(kFieldNameBufferSize));
  buffers.field_type = static_cast<char*>(memory.request(kFieldTypeBufferSize));
  buffers.memory = &memory;
  return buffers;
}

void release_work_buffers(WorkBuffers& buffers) {
  buffers.memory->release(buffers.header, kHeaderBufferSize);
  buffers.memory->release(buffers.field_name, kFieldNameBufferSize);
  buffers.memory->release(buffers.field_type, kFieldTypeBufferSize);
  buffers.header = nullptr;
  buffers.field_name = nullptr;
  buffers.field_type = nullptr;
}

bool print_table_report(FILE* table, WorkBuffers& buffers) {
  std::uint8_t* header = buffers.header;
  // A file shorter than this leaves the rest of the zero-filled buffer as it was.
  std::fread(header, 1, kSummaryLength, table);
  if (!is_table_signature(header[0])) return false;

  // The length is known only now; read the whole header again from the start.
  // Everything after this works with the length that was read.
  const std::uint16_t header_length = decode_table_header(header).header_length;
  std::fseek(table, 0, SEEK_SET);
  std::fread(header, 1, header_length, table);
  TableHeader summary = decode_table_header(header);
  summary.header_length = header_length;
  const unsigned field_count = count_fields(header, summary.header_length);

  const char* month = month_name(summary.month);
  char unknown_month[16];
  if (month == nullptr) {
    std::snprintf(unknown_month, sizeof unknown_month, "Month %u", summary.month);
    month = unknown_month;
  }
  print("\nDate of last update : %s %d, %u", month, summary.day, full_year(summary.year));
  print("\nNumber of records   : %" PRIu32, summary.record_count);
  print("\nHeader length       : %u bytes.", summary.header_length);
  const char* dialect =
      ends_with_terminator(header, summary.header_length) ? "FoxBase+" : "dBase III";
  print("\nRecord length       : %u bytes.", summary.record_length);
  print("\nNumber of fields    : %u\n\n", field_count);
  print("Field Name   Field Type  Length      Decimals\n");
  print("---------------------------------------------\n");

  for (unsigned k = 1; k <= field_count; ++k) {
    const FieldDescriptor field = decode_field(header + kDescriptorLength * k);
    if (field.clipper_length) dialect = "Clipper";
    std::memcpy(buffers.field_name, field.name, kFieldNameBufferSize);
    std::memcpy(buffers.field_type, field.type, kFieldTypeBufferSize);
    make_terminal_safe(buffers.field_name);
    make_terminal_safe(buffers.field_type);
    print("%-10s       %1s      %5u          %2u\n", buffers.field_name, buffers.field_type,
          field.length, field.decimals);
  }
  print("\nDialect             : %s\n", dialect);
  release_work_buffers(buffers);
  return true;
}

void report_table(FILE* table, WorkBuffers& buffers) {
  if (!print_table_report(table, buffers)) {
    print("\nNot a dBase III, Clipper or FoxBase+ compatible file.\n");
    leave_with_status(1);
  }
}

}  // namespace hdrvue
