#include "console/output_device.h"

#include <io.h>
#include <windows.h>

#include <cerrno>
#include <string>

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

}  // namespace

bool is_screen(FILE* stream) { return console_of(stream) != nullptr; }

bool is_pipe(FILE* stream) {
  const intptr_t handle = _get_osfhandle(_fileno(stream));
  return handle != -1 && GetFileType(reinterpret_cast<HANDLE>(handle)) == FILE_TYPE_PIPE;
}

bool print_formatted(FILE* stream, const char* format, va_list args) {
  HANDLE console = console_of(stream);
  // A file or pipe gets the bytes, each line feed as CR LF (text mode).
  if (console == nullptr) return std::vfprintf(stream, format, args) >= 0;

  // The C library writes bytes in the console's code page, which turns UTF-8
  // into mojibake; the console takes UTF-16 as characters.
  va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, again);
  va_end(again);
  if (length < 0) return false;
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  text.pop_back();
  std::fflush(stream);
  if (write_console(console, text.data(), text.size())) return true;
  errno = EIO;
  return false;
}

}  // namespace hdrvue
