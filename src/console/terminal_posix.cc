#include "console/terminal.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/descriptor_posix.h"

namespace hdrvue {
namespace {

// State shared with the signal handlers. `saved_mode` and `key_mode` are
// written once, before any handler is installed, and only read afterwards.
int tty = -1;
bool escapes = false;
termios saved_mode;
termios key_mode;

// Who holds the terminal's mode. A change of the mode and of this record is
// one step: made with the handled signals blocked, so no handler ever sees
// the one without the other.
enum TerminalMode : sig_atomic_t {
  as_found,     // the mode the program found (at start, or while stopped)
  keys_mode,    // the program's key-wait mode
  given_back,   // as found, for good: the run is over, nothing takes it again
};
volatile sig_atomic_t terminal_mode = as_found;
volatile sig_atomic_t cursor_hidden = 0;
// Set when the program is continued after a stop; the next key wait takes
// the terminal again and has the screen drawn again.
volatile sig_atomic_t resumed = 0;

constexpr char kHideCursor[] = "\x1b[?25l";
constexpr char kShowCursor[] = "\x1b[?25h";
constexpr char kClearScreen[] = "\x1b[H\x1b[2J";

// How long the rest of a key press may take to follow its first byte.
constexpr long kKeyTailNanoseconds = 50L * 1000 * 1000;

// The signals that end the program; each gives the terminal back first.
// SIGPIPE comes only from standard error here: piped output never holds
// the terminal.
constexpr int kFatalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

// Every signal whose handler touches the terminal.
sigset_t handled_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal_number : kFatalSignals) sigaddset(&set, signal_number);
  sigaddset(&set, SIGTSTP);
  sigaddset(&set, SIGCONT);
  return set;
}

// The handled signals, and the two with which the system stops a job that
// uses the terminal from the background: while they are blocked, no call
// stops the process, so no signal that ends it waits behind a stop.
sigset_t held_signals() {
  sigset_t set = handled_signals();
  sigaddset(&set, SIGTTOU);
  sigaddset(&set, SIGTTIN);
  return set;
}

// Holds the held signals off for as long as it lives; what arrives
// meanwhile is delivered when it ends.
class SignalsHeld {
 public:
  SignalsHeld() {
    const sigset_t set = held_signals();
    sigprocmask(SIG_BLOCK, &set, &open_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &open_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

  // The signal mask from before: what a wait opens again.
  const sigset_t& open() const { return open_; }

 private:
  sigset_t open_;
};

void write_all(const char* text, std::size_t length) {
  while (length > 0) {
    const ssize_t n = write(tty, text, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    length -= static_cast<std::size_t>(n);
  }
}

template <std::size_t N>
void write_sequence(const char (&sequence)[N]) {
  if (escapes) write_all(sequence, N - 1);
}

// True when the program's process group is the terminal's foreground
// group. Only then is the terminal's mode the program's to set: while
// another job or the shell is in the foreground, it is theirs.
// Async-signal-safe.
bool in_foreground() { return tcgetpgrp(tty) == getpgrp(); }

bool same_mode(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Waits until the program is in the foreground, with every signal open:
// from the background, setting the terminal's mode (here its own mode
// again, which changes nothing) makes the system stop the job with SIGTTOU
// until the shell brings it to the foreground, as it stops less or vim; a
// signal that ends the program ends it meanwhile. Returns false when the
// terminal cannot be taken: an orphaned process group, which the system
// answers with EIO. Where SIGTTOU is ignored the system lets a background
// job change the terminal, and so does this.
bool wait_for_foreground() {
  while (!in_foreground()) {
    termios mode;
    if (tcgetattr(tty, &mode) != 0) return false;
    if (tcsetattr(tty, TCSANOW, &mode) != 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (!in_foreground()) return true;
  }
  return true;
}

// The terminal as it was found, with the cursor shown; `then` records who
// holds it now. The mode is left alone while another process group is in
// the foreground: the terminal is theirs then, and the shell puts its own
// mode back when a job stops. Async-signal-safe; called with the held
// signals blocked, so it never stops the process.
void give_terminal_back(TerminalMode then) {
  if (tty < 0) return;
  if (terminal_mode == keys_mode && in_foreground()) tcsetattr(tty, TCSAFLUSH, &saved_mode);
  if (terminal_mode != given_back) terminal_mode = then;
  if (cursor_hidden) write_sequence(kShowCursor);
}

// The key-wait mode, and the cursor hidden if it was, once the program is in
// the foreground, unless the run is over. The mode is set only where it is
// not already the key-wait mode: after a stop the shell has put its own
// back. Main flow only.
void take_terminal() {
  if (tty < 0 || terminal_mode == given_back) return;
  if (!wait_for_foreground()) return;
  const SignalsHeld held;
  if (terminal_mode == given_back) return;
  termios mode;
  if (tcgetattr(tty, &mode) != 0) return;
  if (same_mode(mode, key_mode) || tcsetattr(tty, TCSANOW, &key_mode) == 0) {
    terminal_mode = keys_mode;
  }
  if (cursor_hidden) write_sequence(kHideCursor);
}

// True, once, when the program was continued since the last call.
bool take_resume() {
  const SignalsHeld held;
  const bool was = resumed != 0;
  resumed = 0;
  return was;
}

void unblock(int signal_number) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void on_fatal_signal(int signal_number) {
  give_terminal_back(given_back);
  // End the way this signal ends a program, so the parent sees it.
  signal(signal_number, SIG_DFL);
  unblock(signal_number);
  raise(signal_number);
}

void on_stop_signal(int signal_number);

// Each handler runs with all the held signals blocked, so that none
// interrupts another halfway through a change of the terminal and none of
// its calls stops the process.
void install(int signal_number, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  action.sa_mask = held_signals();
  action.sa_flags = SA_RESTART;
  sigaction(signal_number, &action, nullptr);
}

// Ctrl-Z: the terminal given back, then the stop. The program takes the
// terminal again in its main flow once it is continued and in the
// foreground; a signal that ends it while stopped ends it when it is
// continued, as soon as this handler returns.
void on_stop_signal(int signal_number) {
  const int saved_errno = errno;
  give_terminal_back(as_found);
  signal(signal_number, SIG_DFL);
  unblock(signal_number);
  raise(signal_number);  // stops here until the job is continued
  // Blocked again before the handler is back: a second Ctrl-Z waits.
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  sigprocmask(SIG_BLOCK, &set, nullptr);
  install(signal_number, on_stop_signal);
  errno = saved_errno;
}

// Also after SIGSTOP, which no handler sees: the shell has put its own mode
// back meanwhile and written on the screen.
void on_continue(int) { resumed = 1; }

// Installs `handler` unless the signal was ignored when the program started.
void catch_signal(int signal_number, void (*handler)(int)) {
  struct sigaction current;
  if (sigaction(signal_number, nullptr, &current) != 0) return;
  if (current.sa_handler == SIG_IGN) return;
  install(signal_number, handler);
}

bool terminal_takes_escapes() {
  const char* term = std::getenv("TERM");
  return term != nullptr && term[0] != '\0' && std::strcmp(term, "dumb") != 0;
}

timespec now() {
  timespec time;
  clock_gettime(CLOCK_MONOTONIC, &time);
  return time;
}

// `time` plus `nanoseconds`.
timespec later(timespec time, long nanoseconds) {
  time.tv_nsec += nanoseconds;
  time.tv_sec += time.tv_nsec / 1000000000L;
  time.tv_nsec %= 1000000000L;
  return time;
}

// What became of a wait for input.
enum class Input { read, timed_out, continued, ended };

// Waits until the terminal has input, then reads what it has. `deadline`
// (CLOCK_MONOTONIC) ends the wait, nullptr for none; a resume ends it too.
// The check for a resume and the wait are one step: the signals are
// opened only inside pselect().
Input read_input(const timespec* deadline) {
  const SignalsHeld held;
  for (;;) {
    if (resumed) return Input::continued;
    timespec left = {};
    if (deadline != nullptr) {
      const timespec at = now();
      left.tv_sec = deadline->tv_sec - at.tv_sec;
      left.tv_nsec = deadline->tv_nsec - at.tv_nsec;
      if (left.tv_nsec < 0) {
        left.tv_nsec += 1000000000L;
        --left.tv_sec;
      }
      if (left.tv_sec < 0) return Input::timed_out;
    }
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(tty, &ready);
    const int n = pselect(tty + 1, &ready, nullptr, nullptr, deadline != nullptr ? &left : nullptr,
                          &held.open());
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) return Input::timed_out;
    if (n < 0) return Input::ended;
    char bytes[256];
    const ssize_t got = read(tty, bytes, sizeof bytes);
    if (got > 0) return Input::read;
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    return Input::ended;  // a hang-up, or a terminal that can no longer be read
  }
}

}  // namespace

void console_open() {
  if (tty >= 0) return;
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;  // no controlling terminal
  fd = above_standard_streams(fd);
  if (fd < 0) return;
  if (tcgetattr(fd, &saved_mode) != 0) {
    close(fd);
    return;
  }
  tty = fd;
  escapes = terminal_takes_escapes();
  key_mode = saved_mode;
  key_mode.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  key_mode.c_cc[VMIN] = 1;
  key_mode.c_cc[VTIME] = 0;
  for (const int signal_number : kFatalSignals) catch_signal(signal_number, on_fatal_signal);
  catch_signal(SIGTSTP, on_stop_signal);
  catch_signal(SIGCONT, on_continue);
  take_terminal();
  take_resume();  // nothing is on the screen yet to draw again
}

void console_close() {
  if (tty < 0) return;
  const SignalsHeld held;
  give_terminal_back(given_back);
  cursor_hidden = 0;
}

void console_hide_cursor() {
  if (tty < 0) return;
  const SignalsHeld held;
  cursor_hidden = 1;
  write_sequence(kHideCursor);
}

void console_show_cursor() {
  if (tty < 0) return;
  const SignalsHeld held;
  write_sequence(kShowCursor);
  cursor_hidden = 0;
}

void console_clear_screen() {
  if (tty >= 0) write_sequence(kClearScreen);
}

void console_set_position(int row, int column) {
  if (tty < 0 || !escapes) return;
  char sequence[32];
  const int length = std::snprintf(sequence, sizeof sequence, "\x1b[%d;%dH", row, column);
  if (length > 0) write_all(sequence, static_cast<std::size_t>(length));
}

void console_write_text(const char* text) {
  if (tty < 0) return;
  write_all(text, std::strlen(text));
  if (!escapes) write_all("\n", 1);
}

KeyWait console_wait_key() {
  if (tty < 0) return KeyWait::pressed;
  for (;;) {
    take_terminal();
    // Only a key pressed during the wait counts: not the lines typed ahead
    // while the report was made, nor what a wait before left over.
    tcflush(tty, TCIFLUSH);
    if (take_resume()) return KeyWait::resumed;
    switch (read_input(nullptr)) {
      case Input::continued:
        continue;  // in the foreground again first, then drawn again
      case Input::timed_out:
      case Input::ended:
        return KeyWait::pressed;
      case Input::read:
        break;
    }
    // The rest of the key press: whatever arrives within its tail time.
    const timespec end = later(now(), kKeyTailNanoseconds);
    while (read_input(&end) == Input::read) {
    }
    return KeyWait::pressed;
  }
}

WindowSize console_window_size() {
  winsize size = {};
  if (tty < 0 || ioctl(tty, TIOCGWINSZ, &size) != 0) return {};
  return {size.ws_row, size.ws_col};
}

// A terminal outlives the program: nothing to hold.
void console_hold_window() {}

}  // namespace hdrvue
