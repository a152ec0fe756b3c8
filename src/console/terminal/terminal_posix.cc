#include "console/terminal/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/output/descriptor_posix.h"
#include "console/terminal/key_time_posix.h"

namespace hdrvue {
namespace {

// State shared with the signal handlers. `found_mode` and `key_wait_mode`
// are written once, before any handler is installed, and only read
// afterwards.
int tty = -1;
bool escapes = false;
termios found_mode;     // the terminal's mode when the program started
termios key_wait_mode;  // no echo, one byte at a time, Ctrl-C kept

// Whose mode the terminal is in. A change of the mode and of this record is
// one step: made with the held signals blocked, so no handler ever sees the
// one without the other.
enum ModeHeld : sig_atomic_t {
  mode_as_found,  // the mode the program found (at start, or while stopped)
  mode_for_keys,  // the program's key-wait mode
  mode_given_up,  // as found, for good: the run is over, nothing takes it again
};
volatile sig_atomic_t mode_held = mode_as_found;
// Whether the program hides the cursor, and whether the terminal shows it
// hidden now: given back, the terminal shows it, and a handler that gives
// it back again writes nothing.
volatile sig_atomic_t cursor_hidden = 0;
volatile sig_atomic_t cursor_off = 0;

// What the handlers of the signals that do not end the program record; the
// key wait acts on them, in the main flow.
volatile sig_atomic_t stop_asked = 0;      // Ctrl-Z
volatile sig_atomic_t window_resized = 0;  // SIGWINCH
volatile sig_atomic_t continued = 0;       // SIGCONT, after any stop

constexpr char kHideCursor[] = "\x1b[?25l";
constexpr char kShowCursor[] = "\x1b[?25h";
constexpr char kClearScreen[] = "\x1b[H\x1b[2J";

// The signals that end the program; each restores the terminal mode first.
// SIGPIPE comes only from standard error here: piped output never holds
// the terminal.
constexpr int kFatalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

// The signals whose handlers only record that they came.
constexpr int kRecordedSignals[] = {SIGTSTP, SIGWINCH, SIGCONT};

// The handled signals, and the two with which the system stops a job that
// uses the terminal from the background: while they are blocked, no call
// stops the process, so no signal that ends it waits behind a stop, and no
// handler runs halfway through a change of the terminal.
sigset_t held_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal_number : kFatalSignals) sigaddset(&set, signal_number);
  for (const int signal_number : kRecordedSignals) sigaddset(&set, signal_number);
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
    sigprocmask(SIG_BLOCK, &set, &before_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

  // The signal mask from before, which a wait opens again for its length.
  const sigset_t& mask_before() const { return before_; }

 private:
  sigset_t before_;
};

// Writes all of `text` to the terminal, or as much as it takes: a terminal
// that fails a write (hung up) gets no more. Async-signal-safe.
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

// True when the terminal is still in the key-wait mode the program set.
// Async-signal-safe.
bool still_in_key_wait_mode() {
  termios mode;
  return tcgetattr(tty, &mode) == 0 && same_mode(mode, key_wait_mode);
}

// The terminal as it was found, with the cursor shown; `then` records whose
// mode it is now. In the foreground the mode the program set is put back.
// In the background it is put back only where the terminal is still in it:
// otherwise the shell or the job in the foreground has set a mode of its
// own meanwhile, which is theirs. Async-signal-safe; called with the held
// signals blocked, so it never stops the process.
void give_terminal_back(ModeHeld then) {
  if (tty < 0) return;
  if (mode_held == mode_for_keys) {
    if (in_foreground()) {
      tcsetattr(tty, TCSAFLUSH, &found_mode);
    } else if (still_in_key_wait_mode()) {
      tcsetattr(tty, TCSANOW, &found_mode);  // the input is another job's to keep
    }
  }
  if (mode_held != mode_given_up) mode_held = then;
  if (cursor_off) {
    write_sequence(kShowCursor);
    cursor_off = 0;
  }
}

bool signal_can_stop(int signal_number) {
  struct sigaction action;
  sigset_t blocked;
  if (sigaction(signal_number, nullptr, &action) != 0 || action.sa_handler == SIG_IGN) return false;
  return sigprocmask(SIG_BLOCK, nullptr, &blocked) == 0 && !sigismember(&blocked, signal_number);
}

// Waits until the program is in the foreground, with every signal as the
// program found it, so that a signal that ends the program ends it
// meanwhile. From the background, setting the terminal's mode (here its own
// mode again, which changes nothing) makes the system stop the job with
// SIGTTOU until the shell brings it to the foreground, as it stops less or
// vim. Where SIGTTOU is ignored the system lets the change through instead;
// the job then stops itself with SIGTTIN, as a read from the background
// would stop it. Returns false when the program cannot be stopped to wait:
// the system answers EIO for an orphaned process group, or discards the
// stop signal, and SIGTTIN may be ignored too.
bool wait_for_foreground() {
  while (!in_foreground()) {
    continued = 0;
    termios mode;
    if (tcgetattr(tty, &mode) != 0) return false;
    if (tcsetattr(tty, TCSANOW, &mode) != 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (in_foreground()) return true;
    if (continued) continue;  // stopped, and continued in the background
    if (!signal_can_stop(SIGTTIN)) return false;
    kill(0, SIGTTIN);  // the whole group, as the system stops it for a read
    if (!continued && !in_foreground()) return false;  // nothing stopped it
  }
  return true;
}

// The key-wait mode, and the cursor hidden if it was, once the program is in
// the foreground, unless the run is over. The mode is set only where it is
// not already the key-wait mode: after a stop the shell has put its own
// back. Returns false when the terminal cannot be taken. Main flow only.
bool take_terminal() {
  for (;;) {
    if (mode_held == mode_given_up) return true;
    if (!wait_for_foreground()) return false;
    const SignalsHeld held;
    // With SIGTTOU held a change from the background would go through.
    if (!in_foreground()) continue;
    if (mode_held == mode_given_up) return true;
    termios mode;
    if (tcgetattr(tty, &mode) != 0) return false;
    if (!same_mode(mode, key_wait_mode) && tcsetattr(tty, TCSANOW, &key_wait_mode) != 0) {
      return false;
    }
    mode_held = mode_for_keys;
    if (cursor_hidden) {
      write_sequence(kHideCursor);
      cursor_off = 1;
    }
    return true;
  }
}

void unblock(int signal_number) {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal_number);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void on_fatal_signal(int signal_number) {
  give_terminal_back(mode_given_up);
  // End the way this signal ends a program, so the parent sees it.
  signal(signal_number, SIG_DFL);
  unblock(signal_number);
  raise(signal_number);
}

void on_recorded_signal(int signal_number) {
  if (signal_number == SIGTSTP) stop_asked = 1;
  if (signal_number == SIGWINCH) window_resized = 1;
  if (signal_number == SIGCONT) continued = 1;
}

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

// Installs `handler` unless the signal was ignored when the program started.
void catch_signal(int signal_number, void (*handler)(int)) {
  struct sigaction current;
  if (sigaction(signal_number, nullptr, &current) != 0) return;
  if (current.sa_handler == SIG_IGN) return;
  install(signal_number, handler);
}

// Ctrl-Z, in the main flow: the terminal mode restored, then the stop, as the
// system would have stopped the program. Where there is no job control
// (tmux new-window, xterm -e, ssh -t, script: an orphaned process group)
// the system discards the stop and this returns at once. Either way the
// program sets the key mode again, once in the foreground. True when the
// program was stopped and continued.
bool stop_for_the_shell() {
  {
    const SignalsHeld held;
    give_terminal_back(mode_as_found);
  }
  continued = 0;
  signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);  // stops here until the job is continued
  install(SIGTSTP, on_recorded_signal);
  return continued != 0;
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

// What became of a wait for input.
enum class Input {
  read,         // input came, and was taken
  timed_out,    // the time given passed first
  signalled,    // a signal was recorded: a stop, a resize or a resume
  background,   // the terminal's input is another job's now
  ended,        // a hang-up, or a terminal that can no longer be read
};

// Waits until the terminal has input, then reads what it has; for at most
// `limit` nanoseconds when `limit` is not negative, else for as long as it
// takes. A recorded signal ends
// the wait too: the check for one and the wait are one step, since the
// signals are opened only inside ppoll().
Input read_input(long long limit) {
  const SignalsHeld held;
  const timespec left = timespec_of(limit >= 0 ? limit : 0);
  for (;;) {
    if (stop_asked || window_resized || continued) return Input::signalled;
    pollfd terminal = {tty, POLLIN, 0};
    const int n = ppoll(&terminal, 1, limit >= 0 ? &left : nullptr, &held.mask_before());
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) return Input::timed_out;
    if (n < 0) return Input::ended;
    if (!in_foreground()) return Input::background;
    char bytes[256];
    const ssize_t got = read(tty, bytes, sizeof bytes);
    if (got > 0) return Input::read;
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    return Input::ended;
  }
}

}  // namespace

bool console_open() {
  if (tty >= 0) return true;
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return true;  // no controlling terminal: nothing to wait on
  fd = above_standard_streams(fd);
  if (fd < 0) return true;
  if (tcgetattr(fd, &found_mode) != 0) {
    close(fd);
    return true;
  }
  tty = fd;
  escapes = terminal_takes_escapes();
  key_wait_mode = found_mode;
  key_wait_mode.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  key_wait_mode.c_cc[VMIN] = 1;
  key_wait_mode.c_cc[VTIME] = 0;
  for (const int signal_number : kFatalSignals) catch_signal(signal_number, on_fatal_signal);
  for (const int signal_number : kRecordedSignals) catch_signal(signal_number, on_recorded_signal);
  if (!take_terminal()) {
    // Nothing was changed: no handler needs the terminal any more.
    close(tty);
    tty = -1;
    return false;
  }
  // Nothing is on the screen yet to draw again; a Ctrl-Z meanwhile stops
  // the program at its first wait.
  window_resized = 0;
  continued = 0;
  return true;
}

void console_close() {
  if (tty < 0) return;
  const SignalsHeld held;
  give_terminal_back(mode_given_up);
  cursor_hidden = 0;
}

void console_hide_cursor() {
  if (tty < 0) return;
  const SignalsHeld held;
  cursor_hidden = 1;
  write_sequence(kHideCursor);
  cursor_off = 1;
}

void console_show_cursor() {
  if (tty < 0) return;
  const SignalsHeld held;
  if (cursor_off) write_sequence(kShowCursor);
  cursor_off = 0;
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
  if (tty < 0) return KeyWait::no_console;
  for (;;) {
    if (!take_terminal()) return KeyWait::lost;
    // Only a key pressed during the wait counts: not the lines typed ahead
    // while the report was made, nor what a wait before left over.
    tcflush(tty, TCIFLUSH);
    switch (read_input(-1)) {
      case Input::read:
        break;
      case Input::signalled: {
        bool redraw = window_resized != 0;
        window_resized = 0;
        if (stop_asked) {
          stop_asked = 0;
          redraw = stop_for_the_shell() || redraw;
        }
        if (continued) {  // also after SIGSTOP, which no handler sees
          continued = 0;
          redraw = true;
        }
        // In the foreground again first, then drawn again.
        if (redraw && take_terminal()) return KeyWait::redraw;
        continue;
      }
      case Input::background:
        continue;  // stops until it is in the foreground again
      case Input::timed_out:
      case Input::ended:
        return KeyWait::lost;
    }
    // The rest of the key press: whatever arrives within 50 ms of its first
    // byte. A signal meanwhile is acted on at the next wait.
    const timespec first = now();
    for (;;) {
      const long long left = kKeyTailNanoseconds - nanoseconds_between(first, now());
      if (left <= 0 || read_input(left) != Input::read) break;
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
