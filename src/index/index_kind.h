// The layout of an xBase index file, told from where its key expression
// begins. Each layout keeps the expression at its own offset; the first
// offset, in the order below, whose bytes at offset and offset + 2 are both
// printable names the layout. Failing that, the first offset that holds a
// whole key of one or two characters padded with zero bytes names it.
#pragma once

#include <cstdio>

namespace hdrvue {

enum class IndexKind {
  dbase2 = 0,   // expression at 10
  foxbase = 1,  // expression at 16
  clipper = 2,  // expression at 22 (.ntx)
  dbase3 = 3,   // expression at 24 (.ndx)
  unknown = 4,  // no expression found
};

// True when the bytes at `offset` and `offset + 2` of `index` are both
// printable ASCII (0x20 to 0x7E); the byte between them is never read, and
// end of file counts as not printable.
bool has_printable_pair(FILE* index, long offset);

// True when `index` holds a key of one or two characters at `offset`: the
// byte there printable, the next printable or zero, the one after zero. End
// of file is neither printable nor zero.
bool has_short_key(FILE* index, long offset);

// The first layout whose expression offset passes has_printable_pair(); if
// none does, the first that passes has_short_key(); else IndexKind::unknown.
IndexKind detect_index_kind(FILE* index);

// Where the layout keeps its key expression; -1 for IndexKind::unknown.
long expression_offset(IndexKind kind);

// "dB2", "Fox", "Clip", "dB3" or "Unk".
const char* index_kind_name(IndexKind kind);

}  // namespace hdrvue
