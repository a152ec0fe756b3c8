// Test-only, loaded with LD_PRELOAD into a dynamically linked hdrvue: a
// terminal whose input another reader in the same job takes between the
// program's wait, which saw it, and the program's read. At the program's
// first read of a terminal, what is waiting there is read first through a
// descriptor of its own, as another program of the job would read it; the
// program's read then finds nothing. HDRVUE_TEST_MARK_FD names the
// descriptor that gets one byte once the input is taken.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

namespace {

using Read = ssize_t (*)(int, void*, size_t);

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t size) {
  static const Read real = reinterpret_cast<Read>(dlsym(RTLD_NEXT, "read"));
  static bool taken = false;
  if (!taken && isatty(fd)) {
    taken = true;
    const int other = open("/dev/tty", O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (other >= 0) {
      char bytes[256];
      while (real(other, bytes, sizeof bytes) > 0) {
      }
      close(other);
    }
    const char* marks = std::getenv("HDRVUE_TEST_MARK_FD");
    if (marks != nullptr && write(std::atoi(marks), "k", 1) != 1) _exit(125);
  }
  return real(fd, buffer, size);
}
