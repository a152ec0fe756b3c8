// Test-only, loaded with LD_PRELOAD into a dynamically linked hdrvue: a
// tcsetattr() that tells the test each time it has changed the terminal and
// then takes its time, so that the test can send a signal at the moment
// between the change of the terminal and the program's record of it.
// HDRVUE_TEST_MARK_FD names the descriptor that gets one byte per call.
#include <dlfcn.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>

namespace {

using Tcsetattr = int (*)(int, int, const termios*);

// Read at the first call, which the program makes outside any signal handler.
int mark_descriptor() {
  const char* value = std::getenv("HDRVUE_TEST_MARK_FD");
  return value != nullptr ? std::atoi(value) : -1;
}

}  // namespace

extern "C" int tcsetattr(int fd, int action, const termios* mode) {
  static const Tcsetattr real = reinterpret_cast<Tcsetattr>(dlsym(RTLD_NEXT, "tcsetattr"));
  static const int marks = mark_descriptor();
  const int result = real(fd, action, mode);
  if (marks >= 0 && write(marks, "t", 1) != 1) _exit(125);
  timespec pause = {0, 300 * 1000 * 1000};
  while (nanosleep(&pause, &pause) != 0) {
  }
  return result;
}
