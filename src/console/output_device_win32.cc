#include "console/output_device.h"

#include <io.h>
#include <windows.h>

#include <cerrno>
#include <string_view>

#include "console/terminal_win32.h"
#include "console/wide_text_win32.h"

namespace hdrvue {
namespace {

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

OutputDevice output_device_of(FILE* stream) {
  OutputDevice device;
  device.stream = stream;
  const intptr_t found = _get_osfhandle(_fileno(stream));
  if (found == -1) return device;
  const HANDLE handle = reinterpret_cast<HANDLE>(found);
  // A handle whose console mode can be read is a console's screen buffer.
  DWORD mode;
  if (GetConsoleMode(handle, &mode)) {
    device.screen = true;
    device.console = handle;
  }
  device.pipe = GetFileType(handle) == FILE_TYPE_PIPE;
  return device;
}

bool write_text(const OutputDevice& device, const char* text, std::size_t length) {
  // A file or pipe gets the bytes, each line feed as CR LF (text mode).
  if (!device.screen) return std::fwrite(text, 1, length, device.stream) == length;

  // The C library writes bytes in the console's code page, which turns UTF-8
  // into mojibake; the console takes UTF-16 as characters.
  std::fflush(device.stream);
  if (write_with_attributes(static_cast<HANDLE>(device.console), std::string_view(text, length))) {
    return true;
  }
  errno = EIO;
  return false;
}

int output_error(int error) {
  // A write to a pipe whose reader has closed it: ERROR_NO_DATA, or
  // ERROR_BROKEN_PIPE, which the C library maps to EINVAL and EPIPE.
  const DWORD system_error = GetLastError();
  return system_error == ERROR_NO_DATA || system_error == ERROR_BROKEN_PIPE ? EPIPE : error;
}

}  // namespace hdrvue
