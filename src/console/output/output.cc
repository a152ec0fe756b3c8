#include "console/output/output.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "console/text/character_set.h"
#include "console/output/output_device.h"

namespace hdrvue {
namespace {

// A text that grows as it is written, in memory from malloc(). That keeps
// C++ allocation, and with it the exception machinery, out of the Linux
// binary; the Windows binary has both anyway (std::string holds the
// console's UTF-16 texts and the system's messages).
struct TextBuffer {
  char* data = nullptr;
  std::size_t size = 0;
  std::size_t capacity = 0;

  // Room for `more` bytes past the end; false when there is no memory.
  bool reserve(std::size_t more) {
    if (capacity - size >= more) return true;
    std::size_t wanted = capacity < 4096 ? 4096 : capacity * 2;
    while (wanted - size < more) wanted *= 2;
    char* grown = static_cast<char*>(std::realloc(data, wanted));
    if (grown == nullptr) return false;
    data = grown;
    capacity = wanted;
    return true;
  }
};

// Where prints go, and standard error, as output_to() found them.
OutputDevice output = {stdout};
OutputDevice error_output = {stderr};
int first_error = 0;
// What print() wrote to a screen, in the locale's character set, to draw it
// again: a report is at most a few tens of kilobytes.
TextBuffer printed;

// Keeps `error`, the errno of an output that failed just now, if it is the
// first.
void note_error(int error) {
  if (first_error == 0) first_error = error != 0 ? output_error(error) : EIO;
}

void note_stream_error() {
  if (ferror(output.stream)) note_error(errno);
}

// The buffer of standard output when it is a file or a pipe: a whole report
// fits (the largest header, 65,535 bytes, has at most 2,046 fields of 46
// bytes each), so that the report reaches it in one write at the end.
char whole_report[96 * 1024];
bool whole_report_given = false;

// Writes `length` bytes of `text` to the output stream as print() does.
void write_out(const char* text, std::size_t length) {
  errno = 0;
  if (!write_text(output, text, length)) note_error(errno);
  if (output.screen) fflush(output.stream);
  note_stream_error();
}

// Appends the text of `format` and `args` to `out`, in the locale's
// character set. Returns the errno of a failure, or 0.
int format_into(TextBuffer& out, const char* format, va_list args) {
  va_list again;
  va_copy(again, args);
  char small[512];  // the size of the text most prints make
  const int length = std::vsnprintf(small, sizeof small, format, args);
  int error = length < 0 ? (errno != 0 ? errno : EIO) : 0;
  if (error == 0 && !out.reserve(static_cast<std::size_t>(length) + 1)) error = ENOMEM;
  if (error == 0) {
    if (static_cast<std::size_t>(length) < sizeof small) {
      std::memcpy(out.data + out.size, small, static_cast<std::size_t>(length));
    } else {
      std::vsnprintf(out.data + out.size, static_cast<std::size_t>(length) + 1, format, again);
    }
    out.size += convert_to_character_set(out.data + out.size, static_cast<std::size_t>(length),
                                         locale_character_set());
  }
  va_end(again);
  return error;
}

}  // namespace

void output_to(FILE* target) {
  if (output.stream != nullptr) fflush(output.stream);
  output = output_device_of(target);
  if (target == stdout && !output.screen && !whole_report_given) {
    std::setvbuf(stdout, whole_report, _IOFBF, sizeof whole_report);
    whole_report_given = true;
  }
  error_output = output_device_of(stderr);
  first_error = 0;
  printed.size = 0;
}

void print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vprint(format, args);
  va_end(args);
}

void vprint(const char* format, va_list args) {
  // A file or pipe in UTF-8, which nothing prints again: straight into the
  // stream.
  if (!output.screen && locale_character_set() == CharacterSet::utf8) {
    errno = 0;
    if (std::vfprintf(output.stream, format, args) < 0) note_error(errno);
    note_stream_error();
    return;
  }
  // Kept for a screen; for a file or pipe only until it is written.
  TextBuffer text;
  TextBuffer& into = output.screen ? printed : text;
  const std::size_t start = into.size;
  if (const int error = format_into(into, format, args); error != 0) {
    note_error(error);
  } else {
    write_out(into.data + start, into.size - start);
  }
  std::free(text.data);
}

void vprint_error(const char* format, va_list args) {
  TextBuffer text;
  if (format_into(text, format, args) == 0) write_text(error_output, text.data, text.size);
  std::free(text.data);
  fflush(error_output.stream);
}

bool output_is_screen() { return output.screen; }

bool output_is_pipe() { return output.pipe; }

bool error_is_screen() { return error_output.screen; }

void print_again() {
  if (output.screen) write_out(printed.data, printed.size);
}

unsigned printed_width(const char* text) {
  return width_in_character_set(text, locale_character_set());
}

int flush_output() {
  errno = 0;
  if (fflush(output.stream) != 0) note_error(errno);
  note_stream_error();
  return first_error;
}

}  // namespace hdrvue
