#include "driver/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "console/descriptor_posix.h"

// A table or index of 2 GiB or more opens only with a 64-bit off_t: on
// 32-bit systems the build asks for it (_FILE_OFFSET_BITS=64).
static_assert(sizeof(off_t) == 8, "off_t must have 64 bits for files past 2 GiB");

namespace hdrvue {
namespace {

InputFile refused(InputFile::Refusal refusal, int error = 0) { return {nullptr, refusal, error}; }

// What a name gets that stat() cannot look at or open() cannot open: "not
// found" only when the name names nothing, or a device with no unit behind
// it (ENXIO from open(); a socket, which gives that too, is refused by its
// type before it is opened).
InputFile refused_for_error(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ENXIO:
      return refused(InputFile::Refusal::not_found);
    default:
      return refused(InputFile::Refusal::unreadable, error);
  }
}

// What a file of this type gets: nothing for a file to report on.
InputFile::Refusal refusal_for_type(mode_t mode) {
  if (S_ISREG(mode) || S_ISBLK(mode)) return InputFile::Refusal::none;
  if (S_ISFIFO(mode) || S_ISSOCK(mode)) return InputFile::Refusal::unreadable;
  return InputFile::Refusal::not_found;  // a directory or a character device
}

InputFile refused_for_type(InputFile::Refusal refusal) {
  return refused(refusal, refusal == InputFile::Refusal::unreadable ? ESPIPE : 0);
}

}  // namespace

InputFile open_input(const char* name) {
  // For some files opening is itself an action: a watchdog is armed, a tape
  // rewinds when it is closed, a serial port raises its lines, a FIFO's
  // waiting writer is let go. Only a file that holds data is opened.
  struct stat status;
  if (stat(name, &status) != 0) return refused_for_error(errno);
  if (const InputFile::Refusal refusal = refusal_for_type(status.st_mode);
      refusal != InputFile::Refusal::none) {
    return refused_for_type(refusal);
  }

  // The name may name another file by now: O_NONBLOCK keeps a FIFO with no
  // writer from holding the open for ever, and the type is checked again.
  int fd = open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return refused_for_error(errno);

  if (fstat(fd, &status) != 0) {
    const int error = errno;
    close(fd);
    return refused(InputFile::Refusal::unreadable, error);
  }
  if (const InputFile::Refusal refusal = refusal_for_type(status.st_mode);
      refusal != InputFile::Refusal::none) {
    close(fd);
    return refused_for_type(refusal);
  }
  // Reads wait for the data again, as they do on a slow disk.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  fd = above_standard_streams(fd);
  if (fd < 0) return refused(InputFile::Refusal::unreadable, errno);
  FILE* stream = fdopen(fd, "rb");
  if (stream == nullptr) {
    const int error = errno;
    close(fd);
    return refused(InputFile::Refusal::unreadable, error);
  }
  return {stream, InputFile::Refusal::none, 0};
}

bool is_same_file(FILE* input, FILE* output) {
  struct stat in;
  struct stat out;
  return fstat(fileno(input), &in) == 0 && fstat(fileno(output), &out) == 0 &&
         in.st_dev == out.st_dev && in.st_ino == out.st_ino;
}

}  // namespace hdrvue
