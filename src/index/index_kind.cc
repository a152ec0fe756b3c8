#include "index/index_kind.h"

namespace hdrvue {
namespace {

struct Layout {
  IndexKind kind;
  long expression_offset;
  const char* name;
};

// In the order they are tried.
constexpr Layout kLayouts[] = {
    {IndexKind::dbase2, 10, "dB2"},
    {IndexKind::foxbase, 16, "Fox"},
    {IndexKind::clipper, 22, "Clip"},
    {IndexKind::dbase3, 24, "dB3"},
};

// End of file (EOF) is neither printable nor zero.
bool is_printable(int byte) { return byte >= 0x20 && byte <= 0x7E; }

}  // namespace

bool has_printable_pair(FILE* index, long offset) {
  if (std::fseek(index, offset, SEEK_SET) != 0) return false;
  if (!is_printable(std::fgetc(index))) return false;
  if (std::fseek(index, 1, SEEK_CUR) != 0) return false;
  return is_printable(std::fgetc(index));
}

bool has_short_key(FILE* index, long offset) {
  if (std::fseek(index, offset, SEEK_SET) != 0) return false;
  if (!is_printable(std::fgetc(index))) return false;
  const int second = std::fgetc(index);
  if (second != 0 && !is_printable(second)) return false;
  return std::fgetc(index) == 0;
}

IndexKind detect_index_kind(FILE* index) {
  for (const Layout& layout : kLayouts) {
    if (has_printable_pair(index, layout.expression_offset)) return layout.kind;
  }
  // Only then a key of one or two characters, which fails the pair test
  // everywhere because the writers pad it with zero bytes.
  for (const Layout& layout : kLayouts) {
    if (has_short_key(index, layout.expression_offset)) return layout.kind;
  }
  return IndexKind::unknown;
}

long expression_offset(IndexKind kind) {
  for (const Layout& layout : kLayouts) {
    if (layout.kind == kind) return layout.expression_offset;
  }
  return -1;
}

const char* index_kind_name(IndexKind kind) {
  for (const Layout& layout : kLayouts) {
    if (layout.kind == kind) return layout.name;
  }
  return "Unk";
}

}  // namespace hdrvue
