/*
 * Classifies a stream by its descriptor and passes text to stdio unchanged, whatever the device.
 */
#include "console/output/output_device.h"

#include <sys/stat.h>
#include <unistd.h>

namespace hdrvue {

OutputDevice output_device_of(FILE* stream) {
  OutputDevice device;
  device.stream = stream;
  device.screen = isatty(fileno(stream)) == 1;
  struct stat status;
  // When fstat() fails, the stream counts as no pipe.
  device.pipe = fstat(fileno(stream), &status) == 0 &&
                (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode));
  return device;
}

bool write_text(const OutputDevice& device, const char* text, std::size_t length) {
  return std::fwrite(text, 1, length, device.stream) == length;
}

// POSIX already gives EPIPE here.
int output_error(int error) { return error; }

}  // namespace hdrvue
