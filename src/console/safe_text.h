// Texts taken from a file or from the command line, made fit for a terminal.
#pragma once

#include <cstddef>

namespace hdrvue {

// Upper-cases the 26 letters a to z in place, up to the terminating zero;
// every other byte is left as it is.
void upper_case(char* text);

// Replaces, in place, every byte that could steer a terminal with '?'.
// A byte is kept only if it is printable ASCII (0x20 to 0x7E) or belongs to
// a well-formed UTF-8 character at U+00A0 or above; controls, DEL, the C1
// range U+0080 to U+009F, overlong forms, surrogates and lone bytes of other
// code pages all become '?'. The text keeps its length in bytes.
void make_terminal_safe(char* text);

}  // namespace hdrvue
