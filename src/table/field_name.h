// Field names as the table holds them: in the code page that the table's
// language driver mark names, made fit for a terminal.
#pragma once

#include <cstddef>
#include <cstdint>

#include "table/table_header.h"

namespace hdrvue {

struct CodePage;

// Byte 29 of a table header: the language driver mark, which names the
// code page of the table's text. dBase III, Clipper and FoxBase+ leave it 0.
inline constexpr std::size_t kLanguageDriverOffset = 29;

// A field name shown: each of its 10 bytes can become at most 3 bytes of
// UTF-8 (every code page character lies below U+10000), and the terminator.
inline constexpr std::size_t kShownNameBufferSize = 3 * 10 + 1;

// The code page that a language driver mark names, or nullptr for 0 and
// every mark that names none.
const CodePage* code_page_of_mark(std::uint8_t mark);

// The code page of the table whose header of `header_length` bytes is in
// `header`; nullptr when the header is too short to hold the mark.
const CodePage* code_page_of_table(const std::uint8_t* header, std::uint16_t header_length);

// Writes the field name `name` (its bytes up to the terminating zero, at
// most 10, as decode_field() leaves them) as it is shown into `shown`, which
// holds kShownNameBufferSize bytes:
//  - with no byte of 0x80 or more, or with no code page, the bytes as they
//    are, made terminal safe (UTF-8 characters pass);
//  - in a single-byte code page, the same when the name is well-formed
//    UTF-8, as some writers store names (its last character may be cut
//    short when the name fills all 10 bytes and a whole character of two or
//    more bytes stands before it); otherwise each byte of 0x80 or more is
//    the code page's character, '?' where the code page leaves it undefined;
//  - in a double-byte code page, read left to right: a byte below 0x80 is
//    ASCII; a byte of 0x80 or more is the code page's character of that byte
//    alone where it has one, else a lead byte, whose character is that of
//    the pair it makes with the next byte, its trail byte; where neither
//    gives a character (a trail byte cut off by the end of the name
//    included), '?' for that byte, and on with the next.
// Every decoded character then meets the terminal rule (see may_show()): a
// control or a character that hides is '?' for each byte it took.
void show_field_name(const char (&name)[kFieldNameBufferSize], const CodePage* page,
                     char* shown);

}  // namespace hdrvue
