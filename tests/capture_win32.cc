#include <windows.h>

#include <cstdlib>

#include "capture_output.h"

namespace hdrvue::testing {

// tmpfile() here makes names that test programs running side by side can
// share; GetTempFileNameW makes each name unique.
FILE* temporary_stream() {
  wchar_t folder[MAX_PATH];
  wchar_t name[MAX_PATH];
  if (GetTempPathW(MAX_PATH, folder) == 0 || GetTempFileNameW(folder, L"hdv", 0, name) == 0) {
    std::abort();
  }
  FILE* stream = _wfopen(name, L"w+bD");  // D: delete when closed
  if (stream == nullptr) std::abort();
  return stream;
}

// The C library here has no memory streams; a temporary file keeps the
// bytes as they were printed.
FILE* open_capture() { return temporary_stream(); }

std::string close_capture(FILE* sink) {
  std::fflush(sink);
  std::rewind(sink);
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, sink)) > 0;) text.append(buffer, n);
  std::fclose(sink);
  return text;
}

}  // namespace hdrvue::testing
