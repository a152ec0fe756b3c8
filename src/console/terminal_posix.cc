#include "console/terminal.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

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

constexpr char kHideCursor[] = "\x1b[?25l";
constexpr char kShowCursor[] = "\x1b[?25h";
constexpr char kClearScreen[] = "\x1b[H\x1b[2J";

// How long the rest of a key's bytes may take to follow its first byte.
constexpr int kKeyTailMilliseconds = 50;

// The signals that end the program; each gives the terminal back first.
constexpr int kFatalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Every signal whose handler touches the terminal.
sigset_t handled_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal_number : kFatalSignals) sigaddset(&set, signal_number);
  sigaddset(&set, SIGTSTP);
  sigaddset(&set, SIGCONT);
  return set;
}

// Holds the handled signals off for as long as it lives; what arrives
// meanwhile is delivered when it ends.
class SignalsHeld {
 public:
  SignalsHeld() {
    const sigset_t set = handled_signals();
    sigprocmask(SIG_BLOCK, &set, &previous_);
  }
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_;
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

// The terminal as it was found, with the cursor shown; `then` records who
// holds it now. Async-signal-safe; called with the handled signals blocked.
void give_terminal_back(TerminalMode then) {
  if (tty < 0) return;
  if (terminal_mode == keys_mode) tcsetattr(tty, TCSAFLUSH, &saved_mode);
  if (terminal_mode != given_back) terminal_mode = then;
  if (cursor_hidden) write_sequence(kShowCursor);
}

// The key-wait mode again, and the cursor hidden if it was, unless the run
// is over. Async-signal-safe; called with the handled signals blocked.
void take_terminal_again() {
  if (tty < 0 || terminal_mode == given_back) return;
  if (tcsetattr(tty, TCSANOW, &key_mode) == 0) terminal_mode = keys_mode;
  if (cursor_hidden) write_sequence(kHideCursor);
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

// Each handler runs with all the handled signals blocked, so that none
// interrupts another halfway through a change of the terminal.
void install(int signal_number, void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  action.sa_mask = handled_signals();
  action.sa_flags = SA_RESTART;
  sigaction(signal_number, &action, nullptr);
}

void on_stop_signal(int signal_number) {
  const int saved_errno = errno;
  const bool held = terminal_mode == keys_mode;
  give_terminal_back(as_found);
  signal(signal_number, SIG_DFL);
  unblock(signal_number);
  raise(signal_number);  // stops here until the job is resumed
  // Blocked again before the terminal is touched: a second Ctrl-Z waits.
  const sigset_t set = handled_signals();
  sigprocmask(SIG_BLOCK, &set, nullptr);
  install(signal_number, on_stop_signal);
  if (held) take_terminal_again();
  errno = saved_errno;
}

void on_continue(int) {
  // After `kill -STOP` and `fg` the shell has put its own mode back.
  const int saved_errno = errno;
  if (terminal_mode == keys_mode) take_terminal_again();
  errno = saved_errno;
}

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

// Reads one byte from the terminal. `timeout` is in milliseconds, negative
// for none. Returns the byte, or -1 on time-out, end of input or error.
int read_key_byte(int timeout) {
  for (;;) {
    pollfd ready = {tty, POLLIN, 0};
    const int n = poll(&ready, 1, timeout);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return -1;
    unsigned char byte;
    const ssize_t got = read(tty, &byte, 1);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got != 1) return -1;
    return byte;
  }
}

// Takes the bytes that follow the first byte of a key press: the rest of an
// escape sequence (arrow and function keys, Alt+key) or of a UTF-8 character.
void take_rest_of_key(int first) {
  if (first == 0x1B) {
    const int second = read_key_byte(kKeyTailMilliseconds);
    if (second == '[') {
      // A control sequence: parameter and intermediate bytes, then one final byte.
      for (int i = 0; i < 32; ++i) {
        const int byte = read_key_byte(kKeyTailMilliseconds);
        if (byte < 0 || (byte >= 0x40 && byte <= 0x7E)) return;
      }
    } else if (second == 'O') {
      read_key_byte(kKeyTailMilliseconds);
    }
    return;
  }
  int continuation_bytes = 0;
  if (first >= 0xC2 && first <= 0xDF) continuation_bytes = 1;
  if (first >= 0xE0 && first <= 0xEF) continuation_bytes = 2;
  if (first >= 0xF0 && first <= 0xF4) continuation_bytes = 3;
  for (int i = 0; i < continuation_bytes; ++i) {
    if (read_key_byte(kKeyTailMilliseconds) < 0) return;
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
  const SignalsHeld held;
  take_terminal_again();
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

void console_wait_key() {
  if (tty < 0) return;
  const int first = read_key_byte(-1);
  if (first >= 0) take_rest_of_key(first);
}

// A terminal outlives the program: nothing to hold.
void console_hold_window() {}

}  // namespace hdrvue
