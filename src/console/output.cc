#include "console/output.h"

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "console/character_set.h"
#include "console/format_text.h"
#include "console/output_device.h"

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

// format_text() into `out` of `size` bytes, leaving `args` unused: the
// caller may format them again another way when this returns -1.
int format_copied(char* out, std::size_t size, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));
int format_copied(char* out, std::size_t size, const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  const int length = format_text(out, size, format, copy);
  va_end(copy);
  return length;
}

// What prints to a file or pipe made that the stream has not been given
// yet: handed over in one write when it fills, when output_to() sends the
// prints elsewhere and at flush_output(), rather than one write a print.
// The stream buffers the text until then anyway.
char pending[4096];
std::size_t pending_size = 0;

void hand_over() {
  if (pending_size == 0) return;
  errno = 0;
  if (!write_text(output, pending, pending_size)) note_error(errno);
  note_stream_error();
  pending_size = 0;
}

// Formats `format` and `args` with format_text() behind what `pending`
// holds, handing that over first when the text does not fit behind it.
// Returns false, with nothing pending and `args` unused, when format_text()
// cannot make the text.
bool format_pending(const char* format, va_list args) {
  for (;;) {
    const int length =
        format_copied(pending + pending_size, sizeof pending - pending_size, format, args);
    if (length >= 0) {
      pending_size += static_cast<std::size_t>(length);
      return true;
    }
    if (pending_size == 0) return false;
    hand_over();
  }
}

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
  int length = format_copied(small, sizeof small, format, args);
  if (length < 0) length = std::vsnprintf(small, sizeof small, format, args);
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
  hand_over();
  output = output_device_of(target);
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
  // A file or pipe in UTF-8, which nothing prints again: formatted behind
  // the text still pending, or, for a format format_text() does not take or
  // a longer text, straight into the stream.
  if (!output.screen && locale_character_set() == CharacterSet::utf8) {
    if (format_pending(format, args)) return;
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
  hand_over();
  errno = 0;
  if (fflush(output.stream) != 0) note_error(errno);
  note_stream_error();
  return first_error;
}

}  // namespace hdrvue
