#include "console/terminal/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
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

// State shared with the signal handlers. The main flow changes `found_mode`
// and `key_wait_mode` only with the held signals blocked.
int tty = -1;
bool escapes = false;
termios found_mode;     // the mode the terminal had when the program last came to the foreground
termios key_wait_mode;  // that mode with no echo, one byte at a time, Ctrl-C kept

// Whether the terminal is in the key-wait mode by the program's doing. A
// change of the mode and of this record is one step: made with the held
// signals blocked, so no handler ever sees the one without the other.
volatile sig_atomic_t key_mode_set = 0;
// Whether the program hides the cursor. The terminal shows it hidden for as
// long as the key-wait mode is set: restoring the mode shows it, setting
// the mode hides it again.
volatile sig_atomic_t cursor_hidden = 0;

// What the handlers of the signals that do not end the program record; the
// key wait acts on them, in the main flow.
volatile sig_atomic_t stop_asked = 0;      // Ctrl-Z
volatile sig_atomic_t window_resized = 0;  // SIGWINCH
volatile sig_atomic_t continued = 0;       // SIGCONT, after any stop

// The last key wait ended for the screen to be drawn again, and the next one
// goes on with it: a key pressed while the screen was drawn counts. Main
// flow only.
bool wait_goes_on = false;

constexpr char kHideCursor[] = "\x1b[?25l";
constexpr char kShowCursor[] = "\x1b[?25h";
constexpr char kClearScreen[] = "\x1b[H\x1b[2J";

// How often a key wait looks whether the program is still in the
// foreground: a shell can take the terminal back without stopping the
// program, and nothing tells the program so.
constexpr long long kForegroundCheckNanoseconds = 100LL * 1000 * 1000;

// The signals whose default action ends the program, every one that can be
// caught, as vim catches them: each restores the terminal mode first. The
// real-time signals, which end it too, are added where they are used.
// SIGPIPE comes only from standard error here: piped output never holds the
// terminal. SIGPOLL and SIGPWR are not on every system.
constexpr int kFatalSignals[] = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP,   SIGABRT, SIGBUS,  SIGFPE,
    SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM,   SIGTERM, SIGXCPU, SIGXFSZ,
    SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

// The signals whose handlers only record that they came.
constexpr int kRecordedSignals[] = {SIGTSTP, SIGWINCH, SIGCONT};

// Calls `act` with each signal that ends the program.
template <typename Act>
void for_each_fatal_signal(Act act) {
  for (const int signal_number : kFatalSignals) act(signal_number);
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) act(signal_number);
}

// The handled signals, and the two with which the system stops a job that
// uses the terminal from the background: while they are blocked, no call
// stops the process, so no signal that ends it waits behind a stop, and no
// handler runs halfway through a change of the terminal.
sigset_t held_signals() {
  sigset_t set;
  sigemptyset(&set);
  for_each_fatal_signal([&set](int signal_number) { sigaddset(&set, signal_number); });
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
// that fails a write (hung up) gets no more. The descriptor does not block:
// where the terminal has no room for more (its output stopped with Ctrl-S),
// this waits in poll() until it has. Async-signal-safe.
void write_all(const char* text, std::size_t length) {
  while (length > 0) {
    const ssize_t n = write(tty, text, length);
    if (n < 0 && errno == EAGAIN) {
      pollfd room = {tty, POLLOUT, 0};
      if (poll(&room, 1, -1) < 0 && errno != EINTR) return;
      continue;
    }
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

// Reads the mode of the terminal `fd` into `mode`, every byte of it set:
// musl's tcgetattr() fills only what the kernel's termios has (19 of the 32
// control characters on x86) and leaves the rest as it was, while
// same_mode() compares them all. Async-signal-safe.
bool read_mode(int fd, termios& mode) {
  mode = termios{};
  return tcgetattr(fd, &mode) == 0;
}

bool same_mode(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// The key-wait mode made from `mode`: no echo, one byte at a time, and the
// output processed as a terminal's text needs it, each line feed a new line
// (a terminal left at `stty raw` would show a report as a staircase). The
// signal keys stay as `mode` has them.
termios key_mode_of(const termios& mode) {
  termios keys = mode;
  keys.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  keys.c_oflag |= OPOST | ONLCR;
  keys.c_cc[VMIN] = 1;
  keys.c_cc[VTIME] = 0;
  return keys;
}

// True when the terminal is still in the key-wait mode the program set.
// Async-signal-safe.
bool still_in_key_wait_mode() {
  termios mode;
  return read_mode(tty, mode) && same_mode(mode, key_wait_mode);
}

// The terminal's mode as found, with the cursor shown, where the program
// has set the key-wait mode. In the foreground the mode found is put back.
// In the background it is put back only where the terminal is still in the
// key-wait mode: otherwise the shell or the job in the foreground has set a
// mode of its own meanwhile, which is theirs. Async-signal-safe; called with
// the held signals blocked, so it never stops the process.
void restore_found_mode() {
  if (tty < 0 || !key_mode_set) return;
  if (in_foreground()) {
    tcsetattr(tty, TCSAFLUSH, &found_mode);
  } else if (still_in_key_wait_mode()) {
    tcsetattr(tty, TCSANOW, &found_mode);  // the input is another job's to keep
  }
  key_mode_set = 0;
  if (cursor_hidden) write_sequence(kShowCursor);
}

bool signal_can_stop(int signal_number) {
  struct sigaction action;
  sigset_t blocked;
  if (sigaction(signal_number, nullptr, &action) != 0 || action.sa_handler == SIG_IGN) return false;
  return sigprocmask(SIG_BLOCK, nullptr, &blocked) == 0 && !sigismember(&blocked, signal_number);
}

// Waits until the program is in the foreground, with every signal as the
// program found it, so that a signal that ends the program ends it
// meanwhile. From the background, waiting for the terminal's output to
// drain makes the system stop the job with SIGTTOU until the shell brings
// it to the foreground, as it stops less or vim; the call changes nothing,
// so when the system runs it again after the stop it has nothing old to put
// back. Where SIGTTOU is ignored the system lets the call through instead;
// the job then stops itself with SIGTTIN, as a read from the background
// would stop it. Returns false when the program cannot be stopped to wait:
// the system answers EIO for an orphaned process group, or discards the
// stop signal, and SIGTTIN may be ignored too.
bool wait_for_foreground() {
  while (!in_foreground()) {
    continued = 0;
    if (tcdrain(tty) != 0) {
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

// The key-wait mode, and the cursor hidden if it is, once the program is in
// the foreground. The mode the terminal has then is the one restored at the
// end or at the next stop: the shell sets the mode it keeps for its jobs
// before it brings one to the foreground. Only a mode that is the key-wait
// mode already (the program's own, or one a shell saved at a stop and puts
// back) leaves the mode found as it was. Returns false when the mode cannot
// be set. Main flow only.
bool set_key_mode() {
  for (;;) {
    if (!wait_for_foreground()) return false;
    const SignalsHeld held;
    // With SIGTTOU held a change from the background would go through.
    if (!in_foreground()) continue;
    termios mode;
    if (!read_mode(tty, mode)) return false;
    if (!same_mode(mode, key_wait_mode)) {
      found_mode = mode;
      key_wait_mode = key_mode_of(mode);
      if (!same_mode(mode, key_wait_mode) && tcsetattr(tty, TCSANOW, &key_wait_mode) != 0) {
        return false;
      }
    }
    key_mode_set = 1;
    if (cursor_hidden) write_sequence(kHideCursor);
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
  restore_found_mode();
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

// Installs `handler` where the signal has its default action: one ignored
// when the program started stays ignored, and one that a sanitizer's
// runtime handles stays its.
void catch_signal(int signal_number, void (*handler)(int)) {
  struct sigaction current;
  if (sigaction(signal_number, nullptr, &current) != 0) return;
  if (current.sa_handler != SIG_DFL) return;
  install(signal_number, handler);
}

bool is_ignored(int signal_number) {
  struct sigaction current;
  return sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

// True when standard input is the null device.
bool input_is_null_device() {
  struct stat input;
  struct stat null;
  return fstat(STDIN_FILENO, &input) == 0 && S_ISCHR(input.st_mode) &&
         stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) && input.st_rdev == null.st_rdev;
}

// True when a shell without job control (a script, `sh -c`, a subshell)
// started the program in the background, as `hdrvue orders.dbf &`: such a
// shell starts an asynchronous command with SIGINT and SIGQUIT ignored and
// standard input from /dev/null. The terminal is not the program's then,
// even while its process group is the foreground group, as it is for as
// long as the script runs: when the script ends, the shell that started it
// takes the terminal back and keeps as its own whatever mode it finds.
bool started_by_a_shell_without_job_control() {
  return is_ignored(SIGINT) && is_ignored(SIGQUIT) && input_is_null_device();
}

// Ctrl-Z, in the main flow: the terminal mode restored, then the stop, as
// the system would have stopped the program. Where there is no job control
// (tmux new-window, xterm -e, ssh -t, script, `exec hdrvue`) the program's
// process group is the session leader's, an orphaned group, for which the
// system discards the stop: nothing is done then, so nothing on the
// terminal changes and no key typed is dropped. Returns true when the mode
// was restored for the stop: the key-wait mode is to be set again, once the
// program is in the foreground.
bool stop_for_the_shell() {
  if (getpgrp() == getsid(0)) return false;
  {
    const SignalsHeld held;
    restore_found_mode();
  }
  signal(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);  // stops here until the job is continued
  install(SIGTSTP, on_recorded_signal);
  return true;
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
  background,   // the terminal is another job's now
  ended,        // a hang-up, or a terminal that can no longer be read
};

// Waits until the terminal has input, then reads what it has; for at most
// `limit` nanoseconds when `limit` is not negative, else for as long as it
// takes, looking every 100 ms whether the program is still in the
// foreground. A recorded signal ends the wait too: the check for one and the
// wait are one step, since the signals are opened only inside ppoll(). The
// read does not block: another reader in the same job may have taken the
// input since ppoll() saw it, and the wait then goes on with the signals
// open.
Input read_input(long long limit) {
  const SignalsHeld held;
  const timespec step = timespec_of(limit >= 0 ? limit : kForegroundCheckNanoseconds);
  for (;;) {
    if (stop_asked || window_resized || continued) return Input::signalled;
    pollfd terminal = {tty, POLLIN, 0};
    const int n = ppoll(&terminal, 1, &step, &held.mask_before());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || (terminal.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return Input::ended;
    if (!in_foreground()) return Input::background;
    if (n == 0) {
      if (limit >= 0) return Input::timed_out;
      continue;
    }
    char bytes[256];
    const ssize_t got = read(tty, bytes, sizeof bytes);
    if (got > 0) return Input::read;
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    return Input::ended;
  }
}

// The rest of a key press: whatever arrives within 50 ms of its first byte.
// A signal meanwhile is acted on at the next wait.
void take_rest_of_key_press() {
  const timespec first = now();
  for (;;) {
    const long long left = kKeyTailNanoseconds - nanoseconds_between(first, now());
    if (left <= 0 || read_input(left) != Input::read) return;
  }
}

// What the recorded signals ask of a key wait.
enum class Asked {
  nothing,   // the terminal is as the wait left it
  key_mode,  // the mode was restored for a stop that did not happen
  redraw,    // the window was resized, or the program was continued after a stop
};

Asked act_on_signals() {
  Asked asked = Asked::nothing;
  if (window_resized) {
    window_resized = 0;
    asked = Asked::redraw;
  }
  if (stop_asked) {
    stop_asked = 0;
    if (stop_for_the_shell() && asked == Asked::nothing) asked = Asked::key_mode;
  }
  if (continued) {  // also after SIGSTOP, which no handler sees
    continued = 0;
    asked = Asked::redraw;
  }
  return asked;
}

// The terminal hung up during a wait. The system sends SIGHUP to the
// session's leader as it hangs the terminal up, and the wait may see the
// hang-up a moment before the signal comes: the leader ends by SIGHUP all
// the same, as it would a moment later.
KeyWait hung_up() {
  struct sigaction current;
  if (getsid(0) == getpid() && sigaction(SIGHUP, nullptr, &current) == 0 &&
      current.sa_handler == on_fatal_signal) {
    raise(SIGHUP);
  }
  return KeyWait::lost;
}

}  // namespace

bool console_open() {
  if (tty >= 0) return true;
  int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return true;  // no controlling terminal: nothing to wait on
  fd = above_standard_streams(fd);
  if (fd < 0) return true;
  termios mode;
  if (!read_mode(fd, mode)) {
    close(fd);
    return true;
  }
  if (started_by_a_shell_without_job_control()) {
    close(fd);
    return false;
  }
  tty = fd;
  escapes = terminal_takes_escapes();
  for_each_fatal_signal([](int signal_number) { catch_signal(signal_number, on_fatal_signal); });
  for (const int signal_number : kRecordedSignals) catch_signal(signal_number, on_recorded_signal);
  if (!set_key_mode()) {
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

// A terminal outlives the program: whatever the status, nothing waits.
void console_close(int /*status*/) {
  if (tty < 0) return;
  const SignalsHeld held;
  restore_found_mode();
  cursor_hidden = 0;
}

void console_hide_cursor() {
  if (tty < 0) return;
  const SignalsHeld held;
  cursor_hidden = 1;
  if (key_mode_set) write_sequence(kHideCursor);
}

void console_show_cursor() {
  if (tty < 0) return;
  const SignalsHeld held;
  if (cursor_hidden && key_mode_set) write_sequence(kShowCursor);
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
  if (!set_key_mode()) return KeyWait::lost;
  // Only a key pressed during the wait counts: not the lines typed ahead
  // while the report was made, nor what a wait before left over. A wait
  // that goes on after the screen was drawn again keeps what came meanwhile.
  if (!wait_goes_on) tcflush(tty, TCIFLUSH);
  wait_goes_on = false;
  for (;;) {
    bool redraw = false;
    switch (read_input(-1)) {
      case Input::read:
        take_rest_of_key_press();
        return KeyWait::pressed;
      case Input::signalled: {
        const Asked asked = act_on_signals();
        if (asked == Asked::nothing) continue;
        redraw = asked == Asked::redraw;
        break;
      }
      case Input::background: {
        // The shell took the terminal back without stopping the program:
        // the mode found goes back at once, not when the next key comes.
        const SignalsHeld held;
        restore_found_mode();
        redraw = true;
        break;
      }
      case Input::ended:
        return hung_up();
      case Input::timed_out:  // a wait for as long as it takes has no time to pass
        return KeyWait::lost;
    }
    // In the foreground again first, then drawn again, where the screen can
    // be cleared: on a terminal that takes no escape sequences each drawing
    // would stand below the last.
    if (!set_key_mode()) return KeyWait::lost;
    if (redraw && escapes) {
      wait_goes_on = true;
      return KeyWait::redraw;
    }
  }
}

WindowSize console_window_size() {
  winsize size = {};
  if (tty < 0 || ioctl(tty, TIOCGWINSZ, &size) != 0) return {};
  return {size.ws_row, size.ws_col};
}

}  // namespace hdrvue
