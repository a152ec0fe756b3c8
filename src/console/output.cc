#include "console/output.h"

#include <cerrno>
#include <cstdarg>

#include "console/output_device.h"

namespace hdrvue {
namespace {

FILE* out_stream = nullptr;  // nullptr stands for standard output
bool flush_each = false;
int first_error = 0;

FILE* stream() { return out_stream != nullptr ? out_stream : stdout; }

void note_error(int error) {
  if (first_error == 0) first_error = error != 0 ? error : EIO;
}

void note_stream_error() {
  if (ferror(stream())) note_error(errno);
}

}  // namespace

void output_to(FILE* target) {
  out_stream = target;
  flush_each = is_screen(target);
  first_error = 0;
}

void print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  errno = 0;
  if (!print_formatted(stream(), format, args)) note_error(errno);
  va_end(args);
  if (flush_each) fflush(stream());
  note_stream_error();
}

int flush_output() {
  errno = 0;
  if (fflush(stream()) != 0) note_error(errno);
  note_stream_error();
  return first_error;
}

}  // namespace hdrvue
