#include <cstdlib>

#include "capture_output.h"

namespace hdrvue::testing {
namespace {

char* captured = nullptr;
std::size_t captured_length = 0;

// What the reports print is compared with UTF-8 text, and the program
// writes in the character set of the locale, read once on first use: the
// tests' own process runs in a UTF-8 locale, whatever locale they were
// started in. LC_ALL outranks LC_CTYPE and LANG.
const bool utf8_locale = setenv("LC_ALL", "C.UTF-8", 1) == 0;

}  // namespace

FILE* temporary_stream() {
  FILE* stream = std::tmpfile();
  if (stream == nullptr) std::abort();
  return stream;
}

FILE* open_capture() {
  FILE* sink = open_memstream(&captured, &captured_length);
  if (sink == nullptr) std::abort();
  return sink;
}

std::string close_capture(FILE* sink) {
  std::fclose(sink);
  std::string text(captured, captured_length);
  std::free(captured);
  captured = nullptr;
  return text;
}

}  // namespace hdrvue::testing
