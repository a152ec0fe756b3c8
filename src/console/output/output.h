// Formatted printing of the program's messages and reports to standard output.
//
// Every report line goes through print(). When standard output is a terminal
// each print is flushed as it returns, so the whole report stands on the
// screen before the program waits for a key, and what was printed is kept,
// so that the screen can be drawn again; otherwise standard output is
// buffered whole and written in one piece at the end. The text is written in the character set of
// the user's locale (see character_set.h). The first write error is
// remembered so that the program can report output that was not written
// instead of claiming success.
#pragma once

#include <cstdarg>
#include <cstdio>

namespace hdrvue {

// Sends later prints to `stream` (standard output until this is called) and
// forgets what was printed before. Looks once at where `stream` and standard
// error end up: the prints, and the questions below, go by what it found.
// Each print is flushed only when `stream` is a screen. Standard output that
// is not a screen is given a buffer that holds the largest report the first
// time it is chosen, which the program does before anything is written.
void output_to(FILE* stream);

// Prints one formatted text to the output stream.
void print(const char* format, ...) __attribute__((format(printf, 1, 2)));
void vprint(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

// Prints one formatted text to standard error, as print() would print it
// there, and flushes it. Its errors are not remembered.
void vprint_error(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

// True when the output stream is a screen (a terminal, the Windows console).
bool output_is_screen();

// True when the output stream is a pipe or a socket: another program reads
// the report (a pager reads the same keys and saves and restores the same
// terminal mode).
bool output_is_pipe();

// True when standard error is a screen.
bool error_is_screen();

// When the output stream is a screen, writes everything printed since
// output_to() to it once more: the screen, cleared, shows it again.
void print_again();

// The terminal columns `text` (made terminal safe) takes once printed: it
// differs from its display width where the locale's character set shows a
// character as '?'.
unsigned printed_width(const char* text);

// Writes out whatever is buffered. Returns 0 when everything printed so far
// has reached its destination, otherwise the errno of the first failure.
int flush_output();

}  // namespace hdrvue
