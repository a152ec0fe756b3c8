// Descriptors that must not take the place of a closed standard stream.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace hdrvue {

// Returns `fd` when it lies above standard error; otherwise a close-on-exec
// copy above it, closing `fd`, or -1 with errno set when there is none. A
// file opened while standard input, output or error is closed takes that
// number: the report would go into the file or onto the terminal, and its
// loss pass unseen.
inline int above_standard_streams(int fd) {
  if (fd > STDERR_FILENO) return fd;
  const int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  const int error = errno;
  close(fd);
  errno = error;
  return moved;
}

}  // namespace hdrvue
