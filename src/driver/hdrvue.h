// The program's flow from its command line to its exit status.
#pragma once

#include "console/terminal/terminal.h"
#include "driver/memory.h"
#include "report_outcome.h"

namespace hdrvue {

// The whole run: set-up, the error messages, one report or none, the closing
// screen. `memory` provides the work buffers and the name copy. Never
// returns: every way out passes leave_with_status().
[[noreturn]] void run_hdrvue(int argc, char** argv, const MemorySource& memory);

// The closing sequence after the report: wait for a key, the two lines of the
// closing screen, wait for a key, clear the screen, status 0.
[[noreturn]] void show_closing_screen();

// Where a report ends: nothing more to do when it printed, else the error message
// that fits and the end of the program with status 1. `shown_name` names the
// file in the read-failure message.
void end_report(ReportOutcome outcome, const char* shown_name);

// Where the two lines of the closing screen go, rows and columns counted
// from 1: rows 10 and 11, columns 31 and 24, unless the window is too small
// for a line to stand whole there.
struct ClosingPlaces {
  int title_row = 10;
  int title_column = 31;
  int credit_row = 11;
  int credit_column = 24;
};
ClosingPlaces closing_places(WindowSize window);

// The one exit path: shows the cursor, restores the terminal mode and ends the
// process with `status`. When standard output could not be written, says so
// on standard error and ends with status 1 instead.
[[noreturn]] void leave_with_status(int status);

// The line under "A Little Utility by" on the closing screen: 32 characters,
// columns 24 to 55. It points to where the rest is told, which is not the
// same on every platform: credit_line_posix.cc, credit_line_win32.cc.
extern const char kCreditLine[];

}  // namespace hdrvue
