// The code pages that a table's language driver mark can name, as tables
// generated from Python's codecs (tools/code_pages.py writes
// code_page_tables.cc).
#pragma once

#include <cstddef>
#include <cstdint>

namespace hdrvue {

// For each lead byte 0x80 to 0xFF of a double-byte code page: the
// characters of trail bytes `first` to `last` stand at `start` on in the
// code page's pairs. A lead byte with no pair has first > last.
struct PairRow {
  std::uint16_t start;
  std::uint8_t first;
  std::uint8_t last;
};

// No code page decodes a byte of 0x80 or more to U+0000, so 0 stands for a
// byte or pair that the code page leaves undefined.
struct CodePage {
  const char* name;      // Python's name for the codec
  const char16_t* high;  // the characters of the lone bytes 0x80 to 0xFF
  const PairRow* rows;   // nullptr for a single-byte code page
  const char16_t* pairs;
};

inline constexpr std::size_t kCodePageCount = 27;
extern const CodePage kCodePages[kCodePageCount];

// For each mark, 1 + the index of its code page in kCodePages; 0 for a mark
// that names no code page.
extern const std::uint8_t kPageOfMark[256];

}  // namespace hdrvue
