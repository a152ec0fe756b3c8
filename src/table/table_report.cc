#include "table/table_report.h"

#include <cerrno>
#include <cinttypes>
#include <cstring>

#include "console/output/output.h"
#include "console/text/safe_text.h"
#include "table/field_name.h"
#include "table/table_header.h"

namespace hdrvue {

void release_work_buffers(WorkBuffers& buffers) {
  buffers.release(buffers.header, kHeaderBufferSize);
  buffers.release(buffers.field_name, kShownNameBufferSize);
  buffers.release(buffers.field_type, kFieldTypeBufferSize);
  buffers.header = nullptr;
  buffers.field_name = nullptr;
  buffers.field_type = nullptr;
}

namespace {

// The columns a field name is padded to.
constexpr unsigned kNameColumns = 10;

// Reads up to `bytes` bytes from the start of `table` into `into`. A short
// file leaves the rest of `into` as it was. Returns 0, or the errno of a
// seek or read that failed.
int read_from_start(FILE* table, std::uint8_t* into, std::size_t bytes) {
  errno = 0;
  if (std::fseek(table, 0, SEEK_SET) != 0) return errno != 0 ? errno : EIO;
  if (std::fread(into, 1, bytes, table) < bytes && std::ferror(table)) {
    return errno != 0 ? errno : EIO;
  }
  return 0;
}

}  // namespace

ReportOutcome report_table(FILE* table, WorkBuffers& buffers) {
  std::uint8_t* header = buffers.header;
  // A file shorter than this leaves the rest of the zero-filled buffer as it was.
  if (const int error = read_from_start(table, header, kHeaderLengthEnd); error != 0) {
    return ReportOutcome::unreadable(error);
  }
  if (!is_table_signature(header[0])) return ReportOutcome::not_a_table();

  // The length is known only now; read the whole header again from the start.
  // Everything after this works with the length that was read first, not the
  // one read again (a file written meanwhile may hold another).
  const std::uint16_t header_length = decode_table_header(header).header_length;
  if (const int error = read_from_start(table, header, header_length); error != 0) {
    return ReportOutcome::unreadable(error);
  }
  const TableHeader table_header = decode_table_header(header);
  const unsigned field_count = count_fields(header, header_length);
  const CodePage* code_page = code_page_of_table(header, header_length);

  const char* month = month_name(table_header.month);
  char unknown_month[16];
  if (month == nullptr) {
    std::snprintf(unknown_month, sizeof unknown_month, "Month %u", table_header.month);
    month = unknown_month;
  }
  print("\nDate of last update : %s %d, %u", month, table_header.day, full_year(table_header.year));
  print("\nNumber of records   : %" PRIu32, table_header.record_count);
  print("\nHeader length       : %u bytes.", header_length);
  const char* dialect = ends_with_terminator(header, header_length) ? "FoxBase+" : "dBase III";
  print("\nRecord length       : %u bytes.", table_header.record_length);
  print("\nNumber of fields    : %u\n\n", field_count);
  print("Field Name   Field Type  Length      Decimals\n");
  print("---------------------------------------------\n");

  for (unsigned k = 1; k <= field_count; ++k) {
    const FieldDescriptor field = decode_field(header + kDescriptorLength * k);
    if (field.clipper_length) dialect = "Clipper";
    show_field_name(field.name, code_page, buffers.field_name);
    std::memcpy(buffers.field_type, field.type, kFieldTypeBufferSize);
    make_terminal_safe(buffers.field_type);
    // The name fills 10 columns as the terminal shows it once printed in the
    // locale's character set, not 10 bytes: the field is widened by the
    // bytes that take no column of their own. A name shown never takes more
    // than 10 columns: each byte read gives at most one column, and a
    // character read from two bytes at most two.
    const std::size_t bytes = std::strlen(buffers.field_name);
    const int name_field = static_cast<int>(kNameColumns + bytes - printed_width(buffers.field_name));
    print("%-*s       %1s      %5u          %2u\n", name_field, buffers.field_name,
          buffers.field_type, field.length, field.decimals);
  }
  print("\nDialect             : %s\n", dialect);
  release_work_buffers(buffers);
  return ReportOutcome::printed();
}

}  // namespace hdrvue
