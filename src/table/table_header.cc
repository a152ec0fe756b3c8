/*
 * Turns raw header bytes into plain values by fixed offsets, keeping no state between calls.
 * decode_table_header() yields the header length, which count_fields() and ends_with_terminator()
 * take as their bound; decode_field() then reads one descriptor at a time, the k-th at 32 x k.
 * None of them can tell how large the buffer really is, so the caller must supply the bytes they
 * read.
 */
#include "table/table_header.h"

#include <cstring>

namespace hdrvue {
namespace {

constexpr std::size_t kSignatureOffset = 0;
constexpr std::size_t kYearOffset = 1;
constexpr std::size_t kMonthOffset = 2;
constexpr std::size_t kDayOffset = 3;
constexpr std::size_t kRecordCountOffset = 4;
constexpr std::size_t kHeaderLengthOffset = 8;
constexpr std::size_t kRecordLengthOffset = 10;

constexpr std::size_t kNameOffset = 0;
constexpr std::size_t kTypeOffset = 11;
constexpr std::size_t kLengthOffset = 16;
constexpr std::size_t kDecimalsOffset = 17;

constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",
                                       "May",     "June",     "July",      "August",
                                       "September", "October", "November", "December"};

}  // namespace

// Low byte first, whatever the host's byte order or the pointer's alignment: 0x61 0x01 gives
// 0x0161, or 353.
std::uint16_t read_u16(const std::uint8_t* bytes) {
  return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

std::uint32_t read_u32(const std::uint8_t* bytes) {
  // Each byte is widened before its shift: as a plain int, a top byte of 0x80 or more would not
  // fit once moved up 24 bits.
  return static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
         (static_cast<std::uint32_t>(bytes[2]) << 16) |
         (static_cast<std::uint32_t>(bytes[3]) << 24);
}

bool is_table_signature(std::uint8_t signature) { return signature == 0x03 || signature == 0x83; }

TableHeader decode_table_header(const std::uint8_t* header) {
  TableHeader decoded;
  decoded.signature = header[kSignatureOffset];
  decoded.year = header[kYearOffset];
  decoded.month = header[kMonthOffset];
  decoded.day = header[kDayOffset];
  decoded.record_count = read_u32(header + kRecordCountOffset);
  decoded.header_length = read_u16(header + kHeaderLengthOffset);
  decoded.record_length = read_u16(header + kRecordLengthOffset);
  return decoded;
}

unsigned full_year(std::uint8_t year) {
  if (year >= 100) return 1900u + year;
  return year >= 80 ? 1900u + year : 2000u + year;
}

const char* month_name(std::uint8_t month) {
  if (month < 1 || month > 12) return nullptr;
  return kMonthNames[month - 1];
}

unsigned count_fields(const std::uint8_t* header, std::uint16_t header_length) {
  // With a header length of 97, offsets 32 and 64 pass (64 and 96 are below 97) and 96 does not,
  // so at most 2 are counted.
  unsigned count = 0;
  // A descriptor counts only when all 32 of its bytes stand before the
  // header's last byte, where the terminator belongs; this also keeps every
  // byte read inside the buffer.
  for (std::size_t offset = kDescriptorLength; offset + kDescriptorLength < header_length;
       offset += kDescriptorLength) {
    if (header[offset] == kHeaderTerminator) break;
    ++count;
  }
  return count;
}

bool ends_with_terminator(const std::uint8_t* header, std::uint16_t header_length) {
  return header_length > 0 && header[header_length - 1] == kHeaderTerminator;
}

FieldDescriptor decode_field(const std::uint8_t* descriptor) {
  FieldDescriptor field;
  // The zero fill supplies the terminators of name and type, which the code below never writes,
  // and leaves clipper_length false.
  std::memset(&field, 0, sizeof field);
  for (std::size_t i = 0; i < kFieldNameLength && descriptor[kNameOffset + i] != 0; ++i) {
    field.name[i] = static_cast<char>(descriptor[kNameOffset + i]);
  }
  field.type[0] = static_cast<char>(descriptor[kTypeOffset]);
  field.length = descriptor[kLengthOffset];
  field.decimals = descriptor[kDecimalsOffset];
  // The decimals byte is the high half of the length here: bytes 0x2C 0x01 give 300 with 0
  // decimals. When it is zero, the single length byte already holds the whole value.
  if (field.type[0] == 'C' && field.decimals != 0) {
    field.length = read_u16(descriptor + kLengthOffset);
    field.decimals = 0;
    field.clipper_length = true;
  }
  return field;
}

}  // namespace hdrvue
