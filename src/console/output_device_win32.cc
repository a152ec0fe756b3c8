#include "console/output_device.h"

#include <io.h>
#include <windows.h>

#include <cerrno>
#include <string_view>

#include "console/terminal_win32.h"
#include "console/wide_text_win32.h"

namespace hdrvue {
namespace {

// The console behind `stream`, or nullptr when it goes to a file or a pipe.
HANDLE console_of(FILE* stream) {
  const intptr_t handle = _get_osfhandle(_fileno(stream));
  if (handle == -1) return nullptr;
  DWORD mode;
  return GetConsoleMode(reinterpret_cast<HANDLE>(handle), &mode) ? reinterpret_cast<HANDLE>(handle)
                                                                  : nullptr;
}

// Writes `text` to the console with its two escape sequences for bold on
// and off, ESC [1m and ESC [0m, done as console attributes: many consoles
// take no escape sequences and would show them as characters (Wine's
// window, Windows 7 and 8.1, Windows 10's legacy console). Every other byte
// is written as it is. On a console the program does not hold (standard
// output piped, a refusal written to standard error) the attributes are
// changed on `console` itself and put back at the end of the text.
bool write_with_attributes(HANDLE console, std::string_view text) {
  static constexpr std::string_view kBoldOn = "\x1b[1m";
  static constexpr std::string_view kBoldOff = "\x1b[0m";
  bool written = true;
  CONSOLE_SCREEN_BUFFER_INFO found = {};
  bool changed_here = false;
  std::size_t start = 0;
  for (std::size_t escape = text.find('\x1b'); escape != std::string_view::npos;
       escape = text.find('\x1b', escape + 1)) {
    const std::string_view sequence = text.substr(escape, kBoldOn.size());
    if (sequence != kBoldOn && sequence != kBoldOff) continue;
    if (escape > start) written &= write_console(console, text.data() + start, escape - start);
    const bool on = sequence == kBoldOn;
    if (!console_set_bold(on) && (changed_here || GetConsoleScreenBufferInfo(console, &found))) {
      const WORD bright = static_cast<WORD>(found.wAttributes | FOREGROUND_INTENSITY);
      SetConsoleTextAttribute(console, on ? bright : found.wAttributes);
      changed_here = true;
    }
    start = escape + sequence.size();
    escape = start - 1;
  }
  if (start < text.size()) written &= write_console(console, text.data() + start, text.size() - start);
  if (changed_here) SetConsoleTextAttribute(console, found.wAttributes);
  return written;
}

}  // namespace

bool is_screen(FILE* stream) { return console_of(stream) != nullptr; }

bool is_pipe(FILE* stream) {
  const intptr_t handle = _get_osfhandle(_fileno(stream));
  return handle != -1 && GetFileType(reinterpret_cast<HANDLE>(handle)) == FILE_TYPE_PIPE;
}

bool write_text(FILE* stream, const char* text, std::size_t length) {
  HANDLE console = console_of(stream);
  // A file or pipe gets the bytes, each line feed as CR LF (text mode).
  if (console == nullptr) return std::fwrite(text, 1, length, stream) == length;

  // The C library writes bytes in the console's code page, which turns UTF-8
  // into mojibake; the console takes UTF-16 as characters.
  std::fflush(stream);
  if (write_with_attributes(console, std::string_view(text, length))) return true;
  errno = EIO;
  return false;
}

int output_error(int error) {
  // A write to a pipe whose reader has closed it: ERROR_NO_DATA,
  // ERROR_BROKEN_PIPE or ERROR_PIPE_NOT_CONNECTED (Wine's word for a Unix
  // pipe), which the C library maps to EINVAL, EPIPE and EINVAL.
  switch (GetLastError()) {
    case ERROR_NO_DATA:
    case ERROR_BROKEN_PIPE:
    case ERROR_PIPE_NOT_CONNECTED:
      return EPIPE;
    default:
      return error;
  }
}

}  // namespace hdrvue
