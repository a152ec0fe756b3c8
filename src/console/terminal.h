// The text console: the controlling terminal, driven with termios and
// standard escape sequences.
//
// This is the only code that changes the terminal's mode or writes escape
// sequences. It works on /dev/tty, not on standard input or output, so a
// report redirected to a file still leaves the screen handling and the key
// waits on the terminal. Without a controlling terminal every operation does
// nothing and a key wait returns at once. On a terminal that takes no escape
// sequences (TERM unset, empty or "dumb") nothing is cleared or moved and the
// texts are written on lines of their own; the key waits still happen.
#pragma once

namespace hdrvue {

// Finds the controlling terminal, saves its mode once and puts it in the
// no-echo, one-key mode that the key waits need (signal keys keep working).
// Installs the handlers that give the terminal back on Ctrl-C, SIGTERM,
// SIGHUP and SIGQUIT, and on Ctrl-Z until the job is resumed.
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

// Waits for one key press and takes all of its bytes, without echo. Returns
// at once when there is no terminal, or when the terminal reports end of input.
void console_wait_key();

}  // namespace hdrvue
