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

bool is_printable(int byte) { return byte >= 0x20 && byte <= 0x7E; }

}  // namespace

bool has_printable_pair(FILE* index, long offset) {
  std::fseek(index, offset, SEEK_SET);
  if (!is_printable(std::fgetc(index))) return false;
  std::fseek(index, 1, SEEK_CUR);
  return is_printable(std::fgetc(index));
}

IndexKind detect_index_kind(FILE* index) {
  for (const Layout& layout : kLayouts) {
    if (has_printable_pair(index, layout.expression_offset)) return layout.kind;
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
