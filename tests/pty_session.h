// The program in a real pseudo-terminal, for the tests: a small model of
// the screen, a session that starts the program (or an interactive bash) on
// a terminal of its own and reads what it writes, and the probe that tells
// when the program waits for a key.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "process_posix.h"

namespace hdrvue::testing {

// The closing screen's credit line on Unix: it sends the reader to the man page.
inline constexpr char kUnixCreditLine[] = "hdrvue authors -- see man hdrvue";

// The escape sequences the program writes, as a terminal receives them.
inline constexpr char kHideCursor[] = "\x1b[?25l";
inline constexpr char kShowCursor[] = "\x1b[?25h";
inline constexpr char kClearScreen[] = "\x1b[H\x1b[2J";

// The closing screen on a window of 25 x 80, as the terminal receives it,
// up to the key wait that follows it (which hides the cursor again as it
// sets the key mode).
std::string closing_screen_bytes();

inline constexpr int kRows = 25;
inline constexpr int kColumns = 80;

// Just enough of a terminal for what hdrvue writes: cursor positioning,
// clearing, cursor visibility, carriage return and line feed. Bytes below
// 0x20 other than these are dropped; Session::raw() has every byte.
class Screen {
 public:
  explicit Screen(int rows = kRows, int columns = kColumns);

  void feed(const std::string& bytes);

  std::string row(int r) const;  // 1-based, trailing blanks removed
  std::string text() const;
  bool cursor_visible() const { return cursor_visible_; }
  int escapes() const { return escapes_; }
  int clears() const { return clears_; }

 private:
  void clear();
  void feed(unsigned char ch);
  void apply(const std::string& csi);

  int rows_;
  int columns_;
  std::vector<std::string> cells_;
  std::string sequence_;
  int row_ = 0;
  int column_ = 0;
  bool cursor_visible_ = true;
  int escapes_ = 0;
  int clears_ = 0;
};

// Whether a pseudo-terminal can be had here (a container without /dev/pts
// has none).
bool pseudo_terminal_available();

// Tests that need a pseudo-terminal: skipped where there is none.
class PseudoTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override;
};

// Whether the terminal settings `now` are `before` in each of the flag
// words (input, output, control, local), each control character (VMIN and
// VTIME among them) and both speeds; the failure names what differs.
::testing::AssertionResult same_settings(const termios& now, const termios& before);

// Where the program's standard output goes in a Session.
// A socket is read as a pipe is (ksh93 builds its pipelines from them).
enum class Output { terminal, file, pipe, socket, closed };

struct RunSetup {
  const char* term = "xterm";
  Output output = Output::terminal;
  const char* stdout_path = nullptr;  // for Output::file
  // With `as_job`, the program runs as a job of a small job-control shell
  // (its own process group in the foreground, the shell its parent), so
  // that Ctrl-Z really stops it; see wait_stopped() and resume().
  bool as_job = false;
  const char* binary = kProgram;
  std::vector<std::string> environment;  // added to PATH and TERM
  int rows = kRows;
  int columns = kColumns;
  // With `shell` (/bin/bash or /bin/dash), the terminal runs that shell,
  // interactive with job control on and the prompt "[N]$ ", instead of the
  // program; the test types the commands.
  const char* shell = nullptr;
  // With `as_job`, the job starts in the background, as `hdrvue f.dbf &`
  // starts it: it stops as soon as it asks for the terminal.
  bool job_in_background = false;
  // Typed on the terminal before the program starts.
  std::string typed_ahead;
  // Standard error a pipe that nobody reads.
  bool stderr_to_closed_pipe = false;
  // Standard error appended to this file.
  const char* stderr_path = nullptr;
  // With `orphaned_background`, the program starts in a process group of its
  // own in the background whose starter has gone, as `(hdrvue f.dbf &)`
  // starts it: no shell can ever bring it to the foreground. The session's
  // child then ends with the program's status.
  bool orphaned_background = false;
  // Signals ignored, as `trap '' HUP` or nohup leave SIGHUP.
  std::vector<int> ignored_signals;
  // Descriptors left open for the program, so that it opens the terminal
  // above them (a parent that leaks them).
  int inherited_descriptors = 0;
  // Standard input closed (as by `<&-`).
  bool input_closed = false;
  // Changes the terminal's settings before the program starts, as stty
  // would; before() holds them so changed.
  std::function<void(termios&)> settings;
};

// The shell's words for starting the program with `arguments`.
std::string command_line(const std::vector<std::string>& arguments);

RunSetup with_output(Output output);

// hdrvue running on a pseudo-terminal of 25 x 80 as its controlling
// terminal, started straight from the test (no shell between). Where no
// pseudo-terminal, pipe or process can be had the constructor throws
// std::runtime_error, which fails the test; PseudoTerminalTest skips first
// where there are no pseudo-terminals at all.
class Session {
 public:
  Session(const std::vector<std::string>& arguments, const char* term = "xterm",
          const char* stdout_path = nullptr, bool as_job = false);
  Session(const std::vector<std::string>& arguments, const RunSetup& setup);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // For Output::pipe and Output::socket: everything the program wrote
  // there, up to its end.
  std::string piped_output();

  // For a job: true once the shell has seen the program stop.
  bool wait_stopped(std::chrono::milliseconds timeout = std::chrono::seconds(5));

  // For a stopped job: what `fg` does.
  void resume();

  // For a job: the shell takes the terminal back and leaves the job
  // running, as a shell does when the process it started (`sh -c` that
  // started the program and ended) has ended.
  void take_foreground();

  // Reads what the program writes until `done` holds or `timeout` passes.
  bool wait_for(const std::function<bool(const Screen&)>& done,
                std::chrono::milliseconds timeout = std::chrono::seconds(5));
  bool wait_for_text(const std::string& text);

  static RunSetup setup_of(const char* term, const char* stdout_path, bool as_job);

  // Writes `text` on the terminal as another program would (the shell's
  // "Stopped" line, what is typed at its prompt).
  void write_on_screen(const std::string& text);

  void send(const std::string& keys);

  // Gives the terminal another size, as a window resized does: the
  // foreground process group gets SIGWINCH.
  void resize(int rows, int columns);

  // Types Ctrl-S and waits until the terminal's output has stopped: the
  // program's writes to it wait, until start_output() (Ctrl-Q).
  void stop_output();
  void start_output();

  // Closes the terminal's other end, as a closed window or a dropped ssh
  // connection does: the terminal is hung up.
  void hang_up();

  // True once the program waits for a key. Only a key pressed during a
  // wait counts, and a wait begins by dropping the input waiting for it: a
  // key sent before that is lost. The program is seen waiting when it is
  // asleep in select(), pselect(), poll() or ppoll() with no time limit
  // (with one, it is taking the rest of a key press).
  bool wait_key_wait(std::chrono::milliseconds timeout = std::chrono::seconds(5));

  // True once the program is asleep in something other than a key wait: a
  // write to a terminal whose output is stopped waits there.
  bool wait_blocked(std::chrono::milliseconds timeout = std::chrono::seconds(5));

  // Presses a key (all of `keys` at once) as soon as the program waits for
  // one, and returns once the program has taken it up.
  void press(const std::string& keys);

  // Waits for the program to end; false if it is still running at `timeout`.
  bool wait_exit(std::chrono::milliseconds timeout = std::chrono::seconds(5));

  int exit_status() const;
  int exit_signal() const;
  pid_t pid() const { return child_; }
  const Screen& screen() const { return screen_; }
  const std::string& raw() const { return raw_; }

  termios before() const { return before_; }
  termios now() const;
  void set_mode(const termios& mode);
  // Bytes typed but not read by anyone.
  int pending_input() const;

 private:
  void close_all();

  // Reads what the program wrote, waiting at most `milliseconds` for it;
  // false when there was nothing.
  bool pump(int milliseconds);

  // Whether the program (the child, or a process below it; not an
  // interactive bash, which waits for input too) is asleep in a wait for
  // input with no time limit. Known by /proc/PID/syscall, not by the kernel
  // symbols of /proc/PID/wchan, which some kernels show as 0.
  bool program_waits_for_key() const;
  // Whether the program is asleep: in a key wait when `in_key_wait`, in
  // another call when not.
  bool program_asleep(bool in_key_wait) const;

  // `root` (if `with_root`) and every process below it.
  static std::vector<pid_t> processes_below(pid_t root, bool with_root);

  [[noreturn]] void exec_program(const std::vector<std::string>& arguments);
  [[noreturn]] void exec_shell();

  // The shell: puts the program in the foreground (unless
  // `job_in_background`), tells the test when it stops, takes the terminal
  // back meanwhile, and on the test's word continues it in the foreground,
  // or takes the terminal back from it. Ends with the program's status.
  [[noreturn]] void run_as_job(const std::vector<std::string>& arguments);

  // For RunSetup::orphaned_background.
  [[noreturn]] void run_in_orphaned_group(const std::vector<std::string>& arguments);

  RunSetup setup_;
  int master_ = -1;
  int slave_ = -1;
  int out_pipe_[2] = {-1, -1};
  int shell_events_[2] = {-1, -1};
  int shell_commands_[2] = {-1, -1};
  pid_t child_ = -1;
  int status_ = 0;
  bool exited_ = false;
  termios before_{};
  Screen screen_;
  std::string raw_;
};

// Whether the closing screen stands on a screen of 25 x 80.
bool closing_screen_shown(const Screen& s);

// Presses the two keys, the report's and the closing screen's, and expects
// the run to end with status 0.
void end_with_both_keys(Session& run);

// An interactive shell on the terminal, with job control, for running the
// program as its users run it.
class Shell {
 public:
  explicit Shell(const char* path = "/bin/bash");

  Session& session() { return session_; }

  // Types `line` at the shell's next prompt: the first one, or the one
  // after the command typed before. Typed earlier, the line would go to the
  // program still running. The prompts are numbered (the shell redraws a
  // prompt when a typed line wraps): the next is the one of the next number.
  void type(const std::string& line);

  // True once the shell shows its next prompt: the command typed last has
  // ended, or is in the background. bash and readline have set the mode in
  // which they read a line by then.
  bool prompts();

  bool shows(const std::string& text,
             std::chrono::milliseconds timeout = std::chrono::seconds(10));

  // The process the shell runs: its one child, or -1.
  pid_t program() const;

 private:
  Session session_;
  int commands_typed_ = 0;
};

// Waits up to ten seconds for process `pid` to be stopped; false if it is
// not by then.
bool stopped(pid_t pid);

// Waits up to ten seconds for process `pid` to have ended (a zombie, or
// gone); false if it has not by then.
bool ended(pid_t pid);

// Waits up to ten seconds for process `pid` to be gone: ended and reaped by
// its parent, which then knows how it ended. False if it is still there.
bool reaped(pid_t pid);

}  // namespace hdrvue::testing
