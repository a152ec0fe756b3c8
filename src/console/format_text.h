// The formatting of the program's messages and report lines, without the C
// library's printf machinery where the format allows.
//
// The reports use a handful of conversions; printf() parses and formats
// those through a general engine (wide streams, positional arguments,
// locale grouping) that costs the program more than all its own work.
#pragma once

#include <cstdarg>
#include <cstddef>

namespace hdrvue {

// Formats `format` with `args` into `out`, which has room for `size` bytes
// with the terminating zero, to exactly the bytes vsnprintf() makes, as far
// as the format holds only text, "%%", and the conversions s, d and u,
// each with the flag '-' and a width of digits or '*'. Returns the text's
// length; -1 when the format holds anything else (another conversion, flag,
// precision or length), a %s is given a null pointer, or the text with its
// zero does not fit in `size`. Then `out` holds nothing of use and the
// caller formats with vsnprintf() from its own copy of the arguments.
int format_text(char* out, std::size_t size, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));

}  // namespace hdrvue
