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
// nothing is cleared or moved, the texts are written on lines of their own
// and nothing is drawn again; the key waits still happen.
#pragma once

namespace hdrvue {

// Finds the console, saves its mode and puts it in the no-echo, one-key
// mode that the key waits need (Ctrl-C keeps working, and on a terminal
// each line feed starts a new line). Installs the handlers that restore the
// console on Ctrl-C and every other signal or event that ends the program,
// and on Ctrl-Z until the job is resumed. On a Unix terminal the mode is set
// only while the program's process group is the terminal's foreground
// group, and the mode saved is the one the terminal has when the program
// comes to the foreground (again after each stop): started in the
// background, the program stops until it is brought to the foreground, as
// less and vim do. Returns false when there is a terminal whose keys the
// program cannot read: a shell without job control started it in the
// background (`hdrvue f.dbf &` in a script, `(hdrvue f.dbf &)`), or its
// process group is in the background and cannot be stopped to wait for the
// foreground (an orphaned group). Nothing is then changed.
bool console_open();

// Puts back the terminal's saved mode, drops keys typed but not yet read
// and shows the cursor, at the end of a run that ends with `status`. Where
// the console window closes with the program because the program is the
// only one on it (on Windows, started from Explorer), a run that failed
// (`status` not 0) first waits for one key, so that its error message can
// be read. Safe to call more than once, or without console_open().
void console_close(int status);

void console_hide_cursor();
void console_show_cursor();

// Clears the whole screen and leaves the text position at the top-left corner.
void console_clear_screen();

// Sets the text position; row and column count from 1.
void console_set_position(int row, int column);

// Writes a text at the text position, directly on the terminal.
void console_write_text(const char* text);

// What ended a key wait.
enum class KeyWait {
  pressed,     // a key press
  no_console,  // there is no console to wait on
  redraw,      // the screen must be drawn again and the wait go on at the
               // next call: the program was stopped and has been resumed,
               // or lost the foreground and has it again (the screen holds
               // what others wrote meanwhile), or the window was resized
  lost,        // the terminal was hung up or can no longer be read: no key
               // can ever come
};

// Waits for one key press and takes all of it, without echo. Input that is
// already waiting when the wait begins is dropped, so only a key pressed
// during the wait counts; a call after KeyWait::redraw goes on with the
// same wait, and a key pressed while the screen was drawn again counts. On
// a terminal a key press is its first byte and every byte that arrives
// within 50 ms after it, whatever they are (the bytes of a function key, of
// a character, of a terminal's reply, of a paste); on the Windows console
// it is one key-down event of a key that types something or of a named key
// (a modifier pressed alone, or a key held down and repeating, does not
// count). Ctrl-Z during the wait restores the terminal mode and stops the
// program; where nothing can stop it (no job control) nothing on the
// terminal changes and the wait goes on. A program that loses the
// foreground without being stopped restores the terminal mode at once and
// stops until it is in the foreground again.
KeyWait console_wait_key();

// How long the rest of a key press may take to follow its first byte or
// key-down, in milliseconds.
inline constexpr int kKeyTailMilliseconds = 50;

// The size of the console's window, in rows and columns; both 0 when it
// cannot be told.
struct WindowSize {
  int rows = 0;
  int columns = 0;
};
WindowSize console_window_size();

}  // namespace hdrvue
