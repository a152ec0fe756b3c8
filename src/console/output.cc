#include "console/output.h"

#include <cerrno>
#include <cstdarg>
#include <string>

#include "console/character_set.h"
#include "console/output_device.h"

namespace hdrvue {
namespace {

FILE* out_stream = nullptr;  // nullptr stands for standard output
bool flush_each = false;
int first_error = 0;
// What print() wrote, in the locale's character set: a report is at most a
// few tens of kilobytes.
std::string printed;

FILE* stream() { return out_stream != nullptr ? out_stream : stdout; }

// Keeps `error`, the errno of an output that failed just now, if it is the
// first.
void note_error(int error) {
  if (first_error == 0) first_error = error != 0 ? output_error(error) : EIO;
}

void note_stream_error() {
  if (ferror(stream())) note_error(errno);
}

// Writes `length` bytes of `text` to the output stream as print() does.
void write_out(const char* text, std::size_t length) {
  errno = 0;
  if (!write_text(stream(), text, length)) note_error(errno);
  if (flush_each) fflush(stream());
  note_stream_error();
}

}  // namespace

void output_to(FILE* target) {
  out_stream = target;
  flush_each = is_screen(target);
  first_error = 0;
  printed.clear();
}

void print(const char* format, ...) {
  char small[512];
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(small, sizeof small, format, args);
  va_end(args);
  if (length < 0) {
    va_end(again);
    note_error(errno);
    return;
  }
  std::string large;
  const char* text = small;
  if (static_cast<std::size_t>(length) >= sizeof small) {
    large.resize(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(large.data(), large.size(), format, again);
    text = large.data();
  }
  va_end(again);
  const std::size_t start = printed.size();
  append_in_character_set(text, static_cast<std::size_t>(length), locale_character_set(), printed);
  write_out(printed.data() + start, printed.size() - start);
}

bool output_is_screen() { return flush_each; }

void print_again(FILE* target) {
  if (target == stream()) {
    write_out(printed.data(), printed.size());
    return;
  }
  write_text(target, printed.data(), printed.size());
  fflush(target);
}

unsigned printed_width(const char* text) {
  return width_in_character_set(text, locale_character_set());
}

int flush_output() {
  errno = 0;
  if (fflush(stream()) != 0) note_error(errno);
  note_stream_error();
  return first_error;
}

}  // namespace hdrvue
