#include "console/output_device.h"

#include <io.h>
#include <windows.h>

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

bool write_text(FILE* stream, const char* text, std::size_t length) {
  // The C library writes bytes in the console's code page, which turns UTF-8
  // into mojibake; the console takes UTF-16 as characters.
  if (HANDLE console = console_of(stream); console != nullptr) {
    std::fflush(stream);
    const std::wstring wide = widen(text, length);
    DWORD written = 0;
    return WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) &&
           written == wide.size();
  }
  // A file or pipe gets the bytes, each line feed as CR LF (text mode).
  return std::fwrite(text, 1, length, stream) == length;
}

}  // namespace hdrvue
