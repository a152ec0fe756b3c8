// Texts taken from a file or from the command line, made fit for a terminal.
#pragma once

#include <cstddef>

namespace hdrvue {

// Upper-cases the 26 letters a to z in place, up to the terminating zero;
// every other byte is left as it is.
void upper_case(char* text);

// Replaces, in place, every byte that could steer a terminal with '?'.
// A byte is kept only if it is printable ASCII (0x20 to 0x7E) or belongs to
// a well-formed UTF-8 character at U+00A0 or above that stands for a letter
// or sign; controls, DEL, the C1 range U+0080 to U+009F, overlong forms,
// surrogates, lone bytes of other code pages, and the characters that change
// the layout of the rest of the line (zero-width characters, bidirectional
// marks, overrides and isolates, line and paragraph separators) all become
// '?', one per byte. The text keeps its length in bytes.
void make_terminal_safe(char* text);

// The number of terminal columns `text` fills once made safe: one for each
// character and each byte that is not part of one, two for an East Asian
// wide or fullwidth character, none for a combining mark (Unicode 14.0).
unsigned display_width(const char* text);

}  // namespace hdrvue
