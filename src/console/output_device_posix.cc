/*
 * Classifies a stream by its descriptor; text goes through stdio whatever the kind.
 */
#include "console/output_device.h"

#include <sys/stat.h>
#include <unistd.h>

namespace hdrvue {

bool is_screen(FILE* stream) { return isatty(fileno(stream)) == 1; }

bool is_pipe(FILE* stream) {
  struct stat status;
  // A socket counts as a pipe; a failed fstat() does not.
  return fstat(fileno(stream), &status) == 0 &&
         (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode));
}

bool write_text(FILE* stream, const char* text, std::size_t length) {
  return std::fwrite(text, 1, length, stream) == length;
}

// A closed pipe already gives EPIPE on POSIX.
int output_error(int error) { return error; }

}  // namespace hdrvue
