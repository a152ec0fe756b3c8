// The text console: on Unix the controlling terminal, driven with termios
// and standard escape sequences; on Windows the console, driven with the
// console API.
//
// This is the only code that changes the console's mode or moves its
// cursor. It works on the console itself (/dev/tty, CONIN$ and CONOUT$), not
// on standard input or output, so a report redirected to a file still leaves
// the screen handling and the key waits on the console. Without a console
// every operation does nothing and a key wait returns at once. On a Unix
// terminal that takes no escape sequences (TERM unset, empty or "dumb")
// nothing is cleared or moved and the texts are written on lines of their
// own; the key waits still happen.
#pragma once

namespace hdrvue {

// Finds the console, saves its mode once and puts it in the no-echo,
// one-key mode that the key waits need (Ctrl-C keeps working). Installs the
// handlers that give the console back on Ctrl-C and the other signals or
// events that end the program, and on Ctrl-Z until the job is resumed.
void console_open();

// Puts back the terminal's saved mode, drops keys typed but not yet read
// and shows the cursor. Safe to call more than once, or without console_open().
void console_close();

void console_hide_cursor();
void console_show_cursor();

// Clears the whole screen and leaves the text position at the top-left corner.
void console_clear_screen();

// Sets the text position; row and column count from 1.
void console_set_position(int row, int column);

// Writes a text at the text position, directly on the terminal.
void console_write_text(const char* text);

// Waits for one key press and takes all of it, without echo: the bytes of an
// arrow key or of a character on a terminal, one key-down event of a key
// that types something or of a named key on the Windows console (a modifier
// pressed alone does not count). Returns at once when there is no console,
// or when the terminal reports end of input.
void console_wait_key();

// Where the console window closes when the program ends because the program
// is the only one on it (on Windows, started from Explorer), waits for one
// key so that what was printed can be read. Otherwise does nothing.
void console_hold_window();

}  // namespace hdrvue
