#include "console/output_device.h"

#include <unistd.h>

namespace hdrvue {

bool is_screen(FILE* stream) { return isatty(fileno(stream)) == 1; }

bool write_text(FILE* stream, const char* text, std::size_t length) {
  return std::fwrite(text, 1, length, stream) == length;
}

}  // namespace hdrvue
