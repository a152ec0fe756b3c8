#include "index/index_kind.h"

namespace hdrvue {
namespace {

struct Layout {
  IndexKind kind;
  std::size_t expression_offset;
  const char* name;
};

// In the order they are tried.
constexpr Layout kLayouts[] = {
    {IndexKind::dbase2, 10, "dB2"},
    {IndexKind::foxbase, 16, "Fox"},
    {IndexKind::clipper, 22, "Clip"},
    {IndexKind::dbase3, 24, "dB3"},
};

// The byte at `offset`, or -1 past the end of what was read.
int byte_at(const std::uint8_t* block, std::size_t size, std::size_t offset) {
  return offset < size ? block[offset] : -1;
}

// The end of the file (-1) is neither printable nor zero.
bool is_printable(int byte) { return byte >= 0x20 && byte <= 0x7E; }

}  // namespace

bool has_printable_pair(const std::uint8_t* block, std::size_t size, std::size_t offset) {
  return is_printable(byte_at(block, size, offset)) &&
         is_printable(byte_at(block, size, offset + 2));
}

bool has_short_key(const std::uint8_t* block, std::size_t size, std::size_t offset) {
  const int second = byte_at(block, size, offset + 1);
  return is_printable(byte_at(block, size, offset)) && (second == 0 || is_printable(second)) &&
         byte_at(block, size, offset + 2) == 0;
}

IndexKind detect_index_kind(const std::uint8_t* block, std::size_t size) {
  for (const Layout& layout : kLayouts) {
    if (has_printable_pair(block, size, layout.expression_offset)) return layout.kind;
  }
  // Only then a key of one or two characters, which fails the pair test
  // everywhere because the writers pad it with zero bytes.
  for (const Layout& layout : kLayouts) {
    if (has_short_key(block, size, layout.expression_offset)) return layout.kind;
  }
  return IndexKind::unknown;
}

std::size_t expression_offset(IndexKind kind) {
  for (const Layout& layout : kLayouts) {
    if (layout.kind == kind) return layout.expression_offset;
  }
  return 0;
}

const char* index_kind_name(IndexKind kind) {
  for (const Layout& layout : kLayouts) {
    if (layout.kind == kind) return layout.name;
  }
  return "Unk";
}

}  // namespace hdrvue
