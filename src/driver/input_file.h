// Opening the named file for the reports.
#pragma once

#include <cstdio>

namespace hdrvue {

struct InputFile {
  enum class Failure {
    none,        // `stream` is open for binary reading
    not_found,   // nothing there, or a directory or device: no file to report on
    unreadable,  // a file is there but cannot be read; `reason` says why
  };
  FILE* stream;
  Failure failure;
  int error;  // the errno, for Failure::unreadable
  // For Failure::unreadable, why, in the system's words: the errno's text,
  // or on Windows the system's own message where it says more (a file held
  // open by another program); nullptr otherwise.
  const char* reason = nullptr;
};

// Opens the file called `name` (UTF-8) for binary reading, without ever
// blocking (a FIFO with no writer, a serial port). Only a file that holds
// data at fixed offsets is opened: a regular file (on Unix also a block
// device). A directory or a device (a terminal, /dev/null, the DOS device
// names on Windows) is not found; a FIFO, socket or pipe is unreadable with
// ESPIPE, since nothing in it can be read twice; any other failure to open a
// name that exists is unreadable with the system's reason.
InputFile open_input(const char* name);

// True when `input` and `output` are one file (on Unix the same device and
// inode, on Windows the same volume serial number and file index): a report
// written to `output` would change the file it reports on, as
// `hdrvue orders.dbf >> orders.dbf` would.
bool is_same_file(FILE* input, FILE* output);

// True when `stream` is open on the file that `name` (UTF-8) names now, one
// that open_input() would open (a regular file; on Unix also a block
// device), compared as is_same_file() compares. The name is looked up, not
// opened, so this answers also for a file that cannot be read; a name that
// cannot be looked up names no such file.
bool is_named_file(const char* name, FILE* stream);

}  // namespace hdrvue
