#include "driver/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "console/output/descriptor_posix.h"
#include "driver/error_text.h"

// A table or index of 2 GiB or more opens only with a 64-bit off_t: on
// 32-bit systems the build asks for it (_FILE_OFFSET_BITS=64).
static_assert(sizeof(off_t) == 8, "off_t must have 64 bits for files past 2 GiB");

namespace hdrvue {
namespace {

InputFile failed(InputFile::Failure failure, int error = 0) {
  return {nullptr, failure, error,
          failure == InputFile::Failure::unreadable ? error_text(error) : nullptr};
}

// What a name gets that stat() cannot look at or open() cannot open: "not
// found" only when the name names nothing, or a device with no unit behind
// it (ENXIO from open(); a socket, which gives that too, is refused by its
// type before it is opened).
InputFile failed_for_error(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ENXIO:
      return failed(InputFile::Failure::not_found);
    default:
      return failed(InputFile::Failure::unreadable, error);
  }
}

// What a file of this type gets: nothing for a file to report on.
InputFile::Failure failure_for_type(mode_t mode) {
  if (S_ISREG(mode) || S_ISBLK(mode)) return InputFile::Failure::none;
  if (S_ISFIFO(mode) || S_ISSOCK(mode)) return InputFile::Failure::unreadable;
  return InputFile::Failure::not_found;  // a directory or a character device
}

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

InputFile failed_for_type(InputFile::Failure failure) {
  return failed(failure, failure == InputFile::Failure::unreadable ? ESPIPE : 0);
}

}  // namespace

InputFile open_input(const char* name) {
  // For some files opening is itself an action: a watchdog is armed, a tape
  // rewinds when it is closed, a serial port raises its lines, a FIFO's
  // waiting writer is let go. Only a file that holds data is opened.
  struct stat status;
  if (stat(name, &status) != 0) return failed_for_error(errno);
  if (const InputFile::Failure failure = failure_for_type(status.st_mode);
      failure != InputFile::Failure::none) {
    return failed_for_type(failure);
  }

  // The name may name another file by now: O_NONBLOCK keeps a FIFO with no
  // writer from holding the open for ever, and the type is checked again.
  int fd = open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return failed_for_error(errno);

  if (fstat(fd, &status) != 0) {
    const int error = errno;
    close(fd);
    return failed(InputFile::Failure::unreadable, error);
  }
  if (const InputFile::Failure failure = failure_for_type(status.st_mode);
      failure != InputFile::Failure::none) {
    close(fd);
    return failed_for_type(failure);
  }
  // Reads wait for the data again, as they do on a slow disk.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  fd = above_standard_streams(fd);
  if (fd < 0) return failed(InputFile::Failure::unreadable, errno);
  FILE* stream = fdopen(fd, "rb");
  if (stream == nullptr) {
    const int error = errno;
    close(fd);
    return failed(InputFile::Failure::unreadable, error);
  }
  return {stream, InputFile::Failure::none, 0};
}

bool is_same_file(FILE* input, FILE* output) {
  struct stat in;
  struct stat out;
  return fstat(fileno(input), &in) == 0 && fstat(fileno(output), &out) == 0 && same_file(in, out);
}

bool is_named_file(const char* name, FILE* stream) {
  struct stat named;
  struct stat opened;
  return stat(name, &named) == 0 && failure_for_type(named.st_mode) == InputFile::Failure::none &&
         fstat(fileno(stream), &opened) == 0 && same_file(named, opened);
}

}  // namespace hdrvue
