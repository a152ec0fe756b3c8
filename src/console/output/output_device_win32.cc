#include "console/output/output_device.h"

#include <io.h>
#include <windows.h>

#include <cerrno>
#include <string_view>

#include "console/output/bold.h"
#include "console/terminal/terminal_win32.h"
#include "console/text/wide_text_win32.h"

namespace hdrvue {
namespace {

// The next bold sequence in `text`: where it begins, how long it is and
// whether it turns bold on; at `text.size()` when there is none.
struct BoldSequence {
  std::size_t at;
  std::size_t length;
  bool on;
};

BoldSequence next_bold_sequence(std::string_view text) {
  const std::size_t on = text.find(kBoldOn);
  const std::size_t off = text.find(kBoldOff);
  if (on == std::string_view::npos && off == std::string_view::npos) {
    return {text.size(), 0, false};
  }
  if (on < off) return {on, sizeof kBoldOn - 1, true};
  return {off, sizeof kBoldOff - 1, false};
}

// Bold on a console the program does not hold (standard output piped, an
// error message written to standard error): the attributes `console` has when
// bold first comes are read then, and put back by put_back().
class BorrowedBold {
 public:
  explicit BorrowedBold(HANDLE console) : console_(console) {}

  void set(bool on) {
    if (!found_) {
      CONSOLE_SCREEN_BUFFER_INFO info;
      if (!GetConsoleScreenBufferInfo(console_, &info)) return;
      attributes_ = info.wAttributes;
      found_ = true;
    }
    SetConsoleTextAttribute(console_,
                            on ? static_cast<WORD>(attributes_ | FOREGROUND_INTENSITY) : attributes_);
  }

  void put_back() {
    if (found_) SetConsoleTextAttribute(console_, attributes_);
  }

 private:
  HANDLE console_;
  bool found_ = false;
  WORD attributes_ = 0;
};

// Writes `text` to the console with its bold sequences done as console
// attributes: many consoles take no escape sequences and would show them
// as characters (Wine's window, Windows 7 and 8.1, Windows 10's legacy
// console). Every other byte is written as it is. The console the program
// holds changes through console_set_bold(), which gives it back as found;
// any other changes here and is put back at the end of the text.
bool write_with_attributes(HANDLE console, std::string_view text) {
  BorrowedBold borrowed(console);
  bool written = true;
  for (;;) {
    const BoldSequence bold = next_bold_sequence(text);
    if (bold.at > 0) written &= write_console(console, text.data(), bold.at);
    if (bold.at == text.size()) break;
    if (!console_set_bold(bold.on)) borrowed.set(bold.on);
    text.remove_prefix(bold.at + bold.length);
  }
  borrowed.put_back();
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
  device.screen = GetConsoleMode(handle, &mode) != 0;
  device.pipe = GetFileType(handle) == FILE_TYPE_PIPE;
  return device;
}

bool write_text(const OutputDevice& device, const char* text, std::size_t length) {
  // A file or pipe gets the bytes, each line feed as CR LF (text mode).
  if (!device.screen) return std::fwrite(text, 1, length, device.stream) == length;

  // The C library writes bytes in the console's code page, which turns UTF-8
  // into mojibake; the console takes UTF-16 as characters.
  std::fflush(device.stream);
  const HANDLE console = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(device.stream)));
  if (write_with_attributes(console, std::string_view(text, length))) {
    return true;
  }
  errno = EIO;
  return false;
}

int output_error(int error) {
  // A write to a pipe whose reader has closed it: ERROR_NO_DATA,
  // ERROR_BROKEN_PIPE or ERROR_PIPE_NOT_CONNECTED (Wine's, for a Unix pipe),
  // which the C library maps to EINVAL, EPIPE and EINVAL.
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
