// The header of a table file of the dBase III family (dBase III, Clipper,
// FoxBase+): a 32-byte file header, 32-byte field descriptors from offset 32
// on, and a terminator byte. Decoding works on a byte buffer and does no I/O.
#pragma once

#include <cstddef>
#include <cstdint>

namespace hdrvue {

// The largest header the 16-bit header length can name.
inline constexpr std::size_t kHeaderBufferSize = 65535;
// The longest field name a descriptor holds, in bytes.
inline constexpr std::size_t kFieldNameLength = 10;
// One field name and its terminator.
inline constexpr std::size_t kFieldNameBufferSize = kFieldNameLength + 1;
// One type character and its terminator.
inline constexpr std::size_t kFieldTypeBufferSize = 2;

// Bytes read before the signature is checked.
inline constexpr std::size_t kHeaderLengthEnd = 10;
inline constexpr std::size_t kDescriptorLength = 32;
inline constexpr std::uint8_t kHeaderTerminator = 0x0D;

// The start of a table file. Offsets 0 to 11 of the header.
struct TableHeader {
  std::uint8_t signature;       // 0: 0x03, or 0x83 with a memo file
  std::uint8_t year;            // 1: year of last update, see full_year()
  std::uint8_t month;           // 2: 1 to 12
  std::uint8_t day;             // 3
  std::uint32_t record_count;   // 4 to 7
  std::uint16_t header_length;  // 8 and 9: H, the terminator included
  std::uint16_t record_length;  // 10 and 11
};

// One 32-byte field descriptor: name at 0 (up to 10 bytes, zero padded),
// type at 11, length at 16, decimal count at 17.
struct FieldDescriptor {
  char name[kFieldNameBufferSize];
  char type[kFieldTypeBufferSize];
  std::uint16_t length;
  std::uint8_t decimals;
  // Clipper keeps character fields longer than 255 bytes as a 16-bit length
  // in the length and decimal bytes; set when this descriptor does.
  bool clipper_length;
};

std::uint16_t read_u16(const std::uint8_t* bytes);
std::uint32_t read_u32(const std::uint8_t* bytes);

// True for the signatures of the family: 0x03, and 0x83 (memo file).
bool is_table_signature(std::uint8_t signature);

// Decodes offsets 0 to 11 of `header`.
TableHeader decode_table_header(const std::uint8_t* header);

// The year a year byte stands for: 100 and above count from 1900; below 100
// it is a two-digit year, 80 to 99 meaning 1980 to 1999 and 0 to 79 meaning
// 2000 to 2079.
unsigned full_year(std::uint8_t year);

// "January" to "December" for months 1 to 12; nullptr for any other byte.
const char* month_name(std::uint8_t month);

// The number of field descriptors in a header of `header_length` bytes held
// in `header` (which holds kHeaderBufferSize bytes): descriptors stand at
// 32 x k for k = 1, 2, ... while the whole descriptor lies before the last
// header byte (32 x k + 32 < H) and its first byte is not the terminator.
// Tables of 32 x n + 33 and of 32 x n + 34 bytes both give n.
unsigned count_fields(const std::uint8_t* header, std::uint16_t header_length);

// True when the header's last byte (H - 1) is the terminator, which FoxBase+
// writes. A header length of 0 names no last byte.
bool ends_with_terminator(const std::uint8_t* header, std::uint16_t header_length);

// Decodes the descriptor at `descriptor`, which must have 18 readable bytes.
FieldDescriptor decode_field(const std::uint8_t* descriptor);

}  // namespace hdrvue
