// Where a stream's text ends up: a screen, or a file or pipe. The one part
// of printing that differs between platforms.
#pragma once

#include <cstddef>
#include <cstdio>

namespace hdrvue {

// A stream and where what is written to it ends up, as output_device_of()
// found it. The writes and the program's questions go by what was found;
// none asks the system again.
struct OutputDevice {
  FILE* stream = nullptr;
  // What is written appears on a screen as it is written (a terminal, or
  // the Windows console).
  bool screen = false;
  // A pipe or a socket: another program reads what is written, so the
  // program leaves the console alone (a pager reads the same keys and
  // saves and restores the same terminal mode).
  bool pipe = false;
};

// Looks at where `stream` ends up, once.
OutputDevice output_device_of(FILE* stream);

// Writes `length` bytes of text to `device`: to a screen as characters (the
// text is UTF-8 there), to a file or pipe as the platform writes text there.
// Returns false, with errno set where the system gives one, when the text
// could not be written.
bool write_text(const OutputDevice& device, const char* text, std::size_t length);

// The errno to keep for an output that failed just now with `error`: EPIPE
// where the system says the output went to a pipe whose reader has gone
// (the Windows C library calls that EINVAL), otherwise `error`.
int output_error(int error);

}  // namespace hdrvue
