#include <cstdlib>

#include "capture_output.h"

namespace hdrvue::testing {
namespace {

char* captured = nullptr;
std::size_t captured_length = 0;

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
