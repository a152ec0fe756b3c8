#include "console/output_device.h"

#include <sys/stat.h>
#include <unistd.h>

namespace hdrvue {

bool is_screen(FILE* stream) { return isatty(fileno(stream)) == 1; }

bool is_pipe(FILE* stream) {
  struct stat status;
  return fstat(fileno(stream), &status) == 0 &&
         (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode));
}

bool print_formatted(FILE* stream, const char* format, va_list args) {
  return std::vfprintf(stream, format, args) >= 0;
}

}  // namespace hdrvue
