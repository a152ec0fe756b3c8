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
//
// A descriptor holds no pointer: where its tables stand is kept as their
// offsets in the one object that holds them all, so that a program linked
// as a static PIE has nothing to relocate here when it starts.
struct CodePage {
  char name[16];        // Python's name for the codec
  std::uint32_t lone;   // the characters of the lone bytes 0x80 to 0xFF
  std::uint32_t rows;   // 0 for a single-byte code page
  std::uint32_t pairs;  // 0 for a single-byte code page
};

// The characters of the lone bytes 0x80 to 0xFF of `page`: 128 of them.
const char16_t* lone_characters(const CodePage& page);

// The 128 rows of the lead bytes 0x80 to 0xFF of a double-byte code page,
// and the characters of its pairs; nullptr for a single-byte code page.
const PairRow* pair_rows(const CodePage& page);
const char16_t* pair_characters(const CodePage& page);

inline constexpr std::size_t kCodePageCount = 27;
extern const CodePage kCodePages[kCodePageCount];

// For each mark, 1 + the index of its code page in kCodePages; 0 for a mark
// that names no code page.
extern const std::uint8_t kPageOfMark[256];

}  // namespace hdrvue
