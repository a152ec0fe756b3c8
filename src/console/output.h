// Formatted printing of the program's messages and reports to standard output.
//
// Every report line goes through print(). When standard output is a terminal
// each print is flushed as it returns, so the whole report stands on the
// screen before the program waits for a key; otherwise standard output is
// buffered in the ordinary way. The first write error is remembered so that
// the program can report lost output instead of claiming success.
#pragma once

#include <cstdio>

namespace hdrvue {

// Sends later prints to `stream` (standard output until this is called) and
// decides once whether each print is flushed: only when `stream` is a
// terminal.
void output_to(FILE* stream);

// Prints one formatted text to the output stream.
void print(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes out whatever is buffered. Returns 0 when everything printed so far
// has reached its destination, otherwise the errno of the first failure.
int flush_output();

}  // namespace hdrvue
