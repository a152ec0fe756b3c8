#include "console/output.h"

#include <cerrno>
#include <cstdarg>
#include <unistd.h>

namespace hdrvue {
namespace {

FILE* out_stream = nullptr;  // nullptr stands for standard output
bool flush_each = false;
int first_error = 0;

FILE* stream() { return out_stream != nullptr ? out_stream : stdout; }

void note_error() {
  if (first_error == 0 && ferror(stream())) first_error = errno != 0 ? errno : EIO;
}

}  // namespace

void output_to(FILE* target) {
  out_stream = target;
  flush_each = isatty(fileno(target)) == 1;
  first_error = 0;
}

void print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  errno = 0;
  vfprintf(stream(), format, args);
  va_end(args);
  if (flush_each) fflush(stream());
  note_error();
}

int flush_output() {
  errno = 0;
  if (fflush(stream()) != 0 && first_error == 0) first_error = errno != 0 ? errno : EIO;
  note_error();
  return first_error;
}

}  // namespace hdrvue
