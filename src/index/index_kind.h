// The layout of an xBase index file, told from where its key expression
// begins. Each layout keeps the expression at its own offset; the first
// offset, in the order below, whose bytes at offset and offset + 2 are both
// printable names the layout. Failing that, the first offset that holds a
// whole key of one or two characters padded with zero bytes names it.
//
// Everything here decodes the first block of the file, read once: `block`
// holds its first `size` bytes, and a byte past them is neither printable
// nor zero.
#pragma once

#include <cstddef>
#include <cstdint>

namespace hdrvue {

enum class IndexKind {
  dbase2,
  foxbase,
  clipper,
  dbase3,
  unknown,  // no expression found
};

// The longest key expression shown, in bytes.
inline constexpr std::size_t kExpressionLength = 99;
// The bytes of the first block that the detection and the longest
// expression at the last layout's offset can look at.
inline constexpr std::size_t kIndexBlockLength = 24 + kExpressionLength;

// True when the bytes at `offset` and `offset + 2` are both printable ASCII
// (0x20 to 0x7E); the byte between them is never looked at.
bool has_printable_pair(const std::uint8_t* block, std::size_t size, std::size_t offset);

// True when a key of one or two characters stands at `offset`: the byte
// there printable, the next printable or zero, the one after zero.
bool has_short_key(const std::uint8_t* block, std::size_t size, std::size_t offset);

// The first layout whose expression offset passes has_printable_pair(); if
// none does, the first that passes has_short_key(); else IndexKind::unknown.
IndexKind detect_index_kind(const std::uint8_t* block, std::size_t size);

// Where the layout keeps its key expression; 0 for IndexKind::unknown,
// which has none.
std::size_t expression_offset(IndexKind kind);

// "dB2", "Fox", "Clip", "dB3" or "Unk".
const char* index_kind_name(IndexKind kind);

}  // namespace hdrvue
