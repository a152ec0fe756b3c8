#include "console/output.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>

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
  // Every line of the reports fits here; a long file name takes the heap.
  char line[256];
  va_list args;
  va_list again;
  va_start(args, format);
  va_copy(again, args);
  const int length = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  char* text = line;
  if (length >= static_cast<int>(sizeof line)) {
    text = static_cast<char*>(std::malloc(static_cast<std::size_t>(length) + 1));
    if (text != nullptr) std::vsnprintf(text, static_cast<std::size_t>(length) + 1, format, again);
  }
  va_end(again);
  if (length < 0 || text == nullptr) {
    note_error(length < 0 ? EILSEQ : ENOMEM);
    return;
  }

  errno = 0;
  if (!write_text(stream(), text, static_cast<std::size_t>(length))) note_error(errno);
  if (text != line) std::free(text);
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
