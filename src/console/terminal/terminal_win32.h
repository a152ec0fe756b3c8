// What the owner of the Windows console (terminal_win32.cc) offers the code
// that writes standard output to it.
#pragma once

namespace hdrvue {

// Sets the attributes of the characters written next on the console: the
// ones it had when console_open() found it, with FOREGROUND_INTENSITY added
// when `bold`. Giving the console back puts the attributes found back, also
// when the program ends in bold on Ctrl+C. Returns false, changing nothing,
// when the program does not hold the console (none, or standard output
// piped and the console left as it is).
bool console_set_bold(bool bold);

}  // namespace hdrvue
