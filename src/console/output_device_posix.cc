#include "console/output_device.h"

#include <unistd.h>

namespace hdrvue {

bool is_screen(FILE* stream) { return isatty(fileno(stream)) == 1; }

bool print_formatted(FILE* stream, const char* format, va_list args) {
  return std::vfprintf(stream, format, args) >= 0;
}

}  // namespace hdrvue
