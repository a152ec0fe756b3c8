#include <windows.h>

#include "console/wide_text_win32.h"
#include "driver/input_file.h"

namespace hdrvue {

FILE* open_input(const char* name) {
  // The wide API opens any name, whatever the code page.
  const std::wstring wide = widen(name);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return nullptr;
  }
  return _wfopen(wide.c_str(), L"rb");
}

}  // namespace hdrvue
