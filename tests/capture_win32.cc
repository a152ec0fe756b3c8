#include <cstdlib>

#include "capture_output.h"

namespace hdrvue::testing {

// The C library here has no memory streams; a temporary file, opened in
// binary mode, keeps the bytes as they were printed.
FILE* open_capture() {
  FILE* sink = std::tmpfile();
  if (sink == nullptr) std::abort();
  return sink;
}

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
