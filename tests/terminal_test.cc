// The program in a real pseudo-terminal: what the screen shows, the key
// waits, the terminal's mode before and after, and the signals.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "driver/hdrvue.h"
#include "process_posix.h"
#include "test_support.h"

namespace hdrvue::testing {
namespace {

using namespace std::chrono_literals;

// The closing screen's credit line on Unix: it sends the reader to the man page.
constexpr char kUnixCreditLine[] = "hdrvue authors -- see man hdrvue";

constexpr int kRows = 25;
constexpr int kColumns = 80;

// Just enough of a terminal for what hdrvue writes: cursor positioning,
// clearing, cursor visibility, carriage return and line feed.
class Screen {
 public:
  explicit Screen(int rows = kRows, int columns = kColumns) : rows_(rows), columns_(columns) {
    clear();
  }

  void feed(const std::string& bytes) {
    for (char ch : bytes) feed(static_cast<unsigned char>(ch));
  }

  std::string row(int r) const {  // 1-based, trailing blanks removed
    std::string line = cells_[r - 1];
    line.erase(line.find_last_not_of(' ') + 1);
    return line;
  }
  std::string text() const {
    std::string all;
    for (int r = 1; r <= rows_; ++r) all += row(r) + "\n";
    return all;
  }
  bool cursor_visible() const { return cursor_visible_; }
  int escapes() const { return escapes_; }
  int clears() const { return clears_; }

 private:
  void clear() { cells_.assign(rows_, std::string(columns_, ' ')); }

  void feed(unsigned char ch) {
    if (!sequence_.empty()) {
      sequence_ += static_cast<char>(ch);
      if (sequence_.size() == 2 && ch != '[') {
        sequence_.clear();
      } else if (sequence_.size() > 2 && ch >= 0x40 && ch <= 0x7E) {
        apply(sequence_.substr(2));
        sequence_.clear();
      }
      return;
    }
    if (ch == 0x1B) {
      sequence_ = "\x1b";
      ++escapes_;
    } else if (ch == '\r') {
      column_ = 0;
    } else if (ch == '\n') {
      if (row_ < rows_ - 1) ++row_;
    } else if (ch >= 0x20 && column_ < columns_) {
      cells_[row_][column_++] = static_cast<char>(ch);
    }
  }

  void apply(const std::string& csi) {
    const char final = csi.back();
    const std::string parameters = csi.substr(0, csi.size() - 1);
    if (parameters == "?25" && final == 'l') cursor_visible_ = false;
    if (parameters == "?25" && final == 'h') cursor_visible_ = true;
    if (final == 'J' && parameters == "2") {
      clear();
      ++clears_;
    }
    if (final == 'H') {
      int r = 1;
      int c = 1;
      std::sscanf(parameters.c_str(), "%d;%d", &r, &c);
      row_ = r - 1;
      column_ = c - 1;
    }
  }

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

// Where the program's standard output goes in a Session.
enum class Output { terminal, file, pipe, closed };

struct RunSetup {
  const char* term = "xterm";
  Output output = Output::terminal;
  const char* stdout_path = nullptr;  // for Output::file
  // With `as_job`, the program runs as a job of a small job-control shell
  // (its own process group in the foreground, the shell its parent), so
  // that Ctrl-Z really stops it; see wait_stopped() and resume().
  bool as_job = false;
  const char* binary = HDRVUE_BINARY;
  std::vector<std::string> environment;  // added to PATH and TERM
  int rows = kRows;
  int columns = kColumns;
  // With `in_bash`, the terminal runs an interactive bash (job control on,
  // prompt "[N]$ ") instead of the program; the test types the commands.
  bool in_bash = false;
  // Typed on the terminal before the program starts.
  std::string typed_ahead;
  // Standard error a pipe that nobody reads.
  bool stderr_to_closed_pipe = false;
};

// The shell's words for starting the program with `arguments`.
std::string command_line(const std::vector<std::string>& arguments) {
  std::string line;
  for (const std::string& word : program_command(arguments)) {
    if (!line.empty()) line += ' ';
    line += "'" + word + "'";
  }
  return line;
}

RunSetup with_output(Output output) {
  RunSetup setup;
  setup.output = output;
  return setup;
}

// hdrvue running on a pseudo-terminal of 25 x 80 as its controlling
// terminal, started straight from the test (no shell between).
class Session {
 public:
  Session(const std::vector<std::string>& arguments, const char* term = "xterm",
          const char* stdout_path = nullptr, bool as_job = false)
      : Session(arguments, setup_of(term, stdout_path, as_job)) {}

  Session(const std::vector<std::string>& arguments, const RunSetup& setup)
      : setup_(setup), screen_(setup.rows, setup.columns) {
    winsize size{static_cast<unsigned short>(setup.rows),
                 static_cast<unsigned short>(setup.columns), 0, 0};
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) std::abort();

    if (pipe(shell_events_) != 0 || pipe(shell_commands_) != 0 || pipe(out_pipe_) != 0) {
      std::abort();
    }
    tcgetattr(slave_, &before_);
    if (!setup.typed_ahead.empty()) send(setup.typed_ahead);
    child_ = fork();
    if (child_ == 0) {
      close(master_);
      login_tty(dup(slave_));  // new session, controlling terminal, fds 0 to 2
      if (setup.output == Output::file) {
        const int out = open(setup.stdout_path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        close(out);
      } else if (setup.output == Output::pipe) {
        dup2(out_pipe_[1], 1);
      } else if (setup.output == Output::closed) {
        close(1);
      }
      if (setup.stderr_to_closed_pipe) {
        int unread[2];
        if (pipe(unread) != 0) _exit(126);
        close(unread[0]);
        dup2(unread[1], 2);
        close(unread[1]);
      }
      close(out_pipe_[0]);
      close(out_pipe_[1]);
      if (setup.in_bash) exec_bash();
      if (setup.as_job) run_as_job(arguments);
      exec_program(arguments);
    }
    close(shell_events_[1]);
    close(shell_commands_[0]);
    close(out_pipe_[1]);
  }

  ~Session() {
    if (child_ > 0 && !exited_) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    close(master_);
    close(slave_);
    close(shell_events_[0]);
    close(shell_commands_[1]);
    close(out_pipe_[0]);
  }

  // For Output::pipe: everything the program wrote there, up to its end.
  std::string piped_output() {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(out_pipe_[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    return text;
  }

  // For a job: true once the shell has seen the program stop.
  bool wait_stopped(std::chrono::milliseconds timeout = 5s) {
    return wait_for(
        [&](const Screen&) {
          pollfd ready = {shell_events_[0], POLLIN, 0};
          char event;
          return poll(&ready, 1, 0) == 1 && read(shell_events_[0], &event, 1) == 1;
        },
        timeout);
  }

  // For a stopped job: what `fg` does.
  void resume() { ASSERT_EQ(write(shell_commands_[1], "c", 1), 1); }

  // Reads what the program writes until `done` holds or `timeout` passes.
  bool wait_for(const std::function<bool(const Screen&)>& done,
                std::chrono::milliseconds timeout = 5s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done(screen_)) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      pump(20);
    }
    return true;
  }
  bool wait_for_text(const std::string& text) {
    return wait_for([&](const Screen& s) { return s.text().find(text) != std::string::npos; });
  }

  static RunSetup setup_of(const char* term, const char* stdout_path, bool as_job) {
    RunSetup setup;
    setup.term = term;
    setup.output = stdout_path != nullptr ? Output::file : Output::terminal;
    setup.stdout_path = stdout_path;
    setup.as_job = as_job;
    return setup;
  }

  // Writes `text` on the terminal as another program would (the shell's
  // "Stopped" line, what is typed at its prompt).
  void write_on_screen(const std::string& text) {
    ASSERT_EQ(write(slave_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }

  void send(const std::string& keys) {
    ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  // True once the program waits for a key. Only a key pressed during a
  // wait counts, and a wait begins by dropping the input waiting for it: a
  // key sent before that is lost. The program is seen waiting when it is
  // blocked in select() with no time limit (with one, it is taking the rest
  // of a key press).
  bool wait_key_wait(std::chrono::milliseconds timeout = 5s) {
    if (!wait_for([&](const Screen&) { return program_waits_for_key(); }, timeout)) return false;
    while (pump(0)) {
    }  // all it wrote before the wait
    return true;
  }

  // Presses a key (all of `keys` at once) as soon as the program waits for
  // one, and returns once the program has taken it up.
  void press(const std::string& keys) {
    ASSERT_TRUE(wait_key_wait()) << "no key wait began\n" << raw_;
    send(keys);
    ASSERT_TRUE(wait_for([&](const Screen&) { return !program_waits_for_key(); }));
  }

  // Waits for the program to end; false if it is still running at `timeout`.
  bool wait_exit(std::chrono::milliseconds timeout = 5s) {
    exited_ = wait_for(
        [&](const Screen&) { return waitpid(child_, &status_, WNOHANG) == child_; }, timeout);
    if (exited_) pump(0);  // what it wrote last
    return exited_;
  }

  int exit_status() const { return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }
  int exit_signal() const { return WIFSIGNALED(status_) ? WTERMSIG(status_) : 0; }
  pid_t pid() const { return child_; }
  const Screen& screen() const { return screen_; }
  const std::string& raw() const { return raw_; }

  termios before() const { return before_; }
  termios now() const {
    termios mode;
    tcgetattr(slave_, &mode);
    return mode;
  }
  void set_mode(const termios& mode) { tcsetattr(slave_, TCSANOW, &mode); }
  // Bytes typed but not read by anyone.
  int pending_input() const {
    int count = 0;
    ioctl(slave_, FIONREAD, &count);
    return count;
  }

 private:
  // Reads what the program wrote, waiting at most `milliseconds` for it;
  // false when there was nothing.
  bool pump(int milliseconds) {
    pollfd ready = {master_, POLLIN, 0};
    if (poll(&ready, 1, milliseconds) <= 0) return false;
    char buffer[4096];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return false;
    raw_.append(buffer, static_cast<std::size_t>(n));
    screen_.feed(std::string(buffer, static_cast<std::size_t>(n)));
    return true;
  }

  // Whether the program (the child, or a process below it; not an
  // interactive bash, which waits for input too) is blocked in select() or
  // poll() with no time limit: /proc/PID/wchan names the wait, and
  // /proc/PID/syscall shows its time limit (the fifth argument of select()
  // and pselect(), the third of ppoll(), null; of poll(), -1). Under
  // qemu-user the emulator makes such a call on the program's behalf.
  bool program_waits_for_key() const {
    for (const pid_t pid : processes_below(child_, !setup_.in_bash)) {
      std::ifstream wchan("/proc/" + std::to_string(pid) + "/wchan");
      std::string where;
      if (!std::getline(wchan, where)) continue;
      std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
      std::vector<std::string> fields;  // the call's number, then its arguments
      for (std::string field; syscall >> field;) fields.push_back(field);
      if (fields.size() < 7) continue;
      if (where == "do_select" && fields[5] == "0x0") return true;
      if (where == "do_sys_poll" && (fields[3] == "0x0" || fields[3] == "0xffffffff")) {
        return true;
      }
    }
    return false;
  }

  // `root` (if `with_root`) and every process below it.
  static std::vector<pid_t> processes_below(pid_t root, bool with_root) {
    std::vector<std::pair<pid_t, pid_t>> parents;  // (pid, parent)
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      const std::string name = entry.path().filename();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      std::ifstream stat(entry.path() / "stat");
      std::string line;
      if (!std::getline(stat, line)) continue;
      const std::size_t end_of_name = line.rfind(')');
      if (end_of_name == std::string::npos) continue;
      char state = 0;
      int parent = 0;
      if (std::sscanf(line.c_str() + end_of_name + 1, " %c %d", &state, &parent) != 2) continue;
      parents.emplace_back(std::stoi(name), parent);
    }
    std::vector<pid_t> found = {root};
    for (std::size_t i = 0; i < found.size(); ++i) {
      for (const auto& [pid, parent] : parents) {
        if (parent == found[i]) found.push_back(pid);
      }
    }
    if (!with_root) found.erase(found.begin());
    return found;
  }

  [[noreturn]] void exec_program(const std::vector<std::string>& arguments) {
    std::vector<std::string> env_strings = {"PATH=/usr/bin:/bin"};
    if (setup_.term != nullptr) env_strings.push_back(std::string("TERM=") + setup_.term);
    env_strings.insert(env_strings.end(), setup_.environment.begin(), setup_.environment.end());
    std::vector<char*> env;
    for (std::string& e : env_strings) env.push_back(e.data());
    env.push_back(nullptr);
    std::vector<std::string> command = program_command(arguments, setup_.binary);
    std::vector<char*> argv;
    for (std::string& word : command) argv.push_back(word.data());
    argv.push_back(nullptr);
    execve(argv[0], argv.data(), env.data());
    _exit(127);
  }

  [[noreturn]] void exec_bash() {
    // The prompt shows the number of the command it reads: "[1]$ ".
    std::vector<std::string> env_strings = {"PATH=/usr/bin:/bin", "PS1=[\\#]$ ",
                                            "HOME=/nonexistent"};
    if (setup_.term != nullptr) env_strings.push_back(std::string("TERM=") + setup_.term);
    std::vector<char*> env;
    for (std::string& e : env_strings) env.push_back(e.data());
    env.push_back(nullptr);
    char bash[] = "/bin/bash";
    char no_rc[] = "--norc";
    char no_profile[] = "--noprofile";
    char interactive[] = "-i";
    char* argv[] = {bash, no_rc, no_profile, interactive, nullptr};
    execve(argv[0], argv, env.data());
    _exit(127);
  }

  // The shell: puts the program in the foreground, tells the test when it
  // stops, takes the terminal back meanwhile, and on the test's word
  // continues it in the foreground. Ends with the program's status.
  [[noreturn]] void run_as_job(const std::vector<std::string>& arguments) {
    close(shell_events_[0]);
    close(shell_commands_[1]);
    signal(SIGTTOU, SIG_IGN);
    const pid_t job = fork();
    if (job == 0) {
      setpgid(0, 0);
      tcsetpgrp(0, getpid());
      signal(SIGTTOU, SIG_DFL);
      exec_program(arguments);
    }
    setpgid(job, job);
    tcsetpgrp(0, job);
    for (;;) {
      int status = 0;
      if (waitpid(job, &status, WUNTRACED) != job) _exit(126);
      if (!WIFSTOPPED(status)) _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
      tcsetpgrp(0, getpgrp());
      if (write(shell_events_[1], "S", 1) != 1) _exit(126);
      char command;
      if (read(shell_commands_[0], &command, 1) != 1) _exit(126);
      tcsetpgrp(0, job);
      kill(-job, SIGCONT);
    }
  }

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

bool same_mode(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

bool closing_screen_shown(const Screen& s) {
  return s.row(10) == std::string(30, ' ') + "A Little Utility by" &&
         s.row(11) == std::string(23, ' ') + kUnixCreditLine;
}

class Terminal : public ::testing::Test {
 protected:
  Terminal() { sample_ = dir_.write("orders.dbf", sample_table()); }
  TempDir dir_;
  std::string sample_;
};

TEST_F(Terminal, ReportThenClosingScreenThenTheTerminalAsItWas) {
  Session run({sample_});
  ASSERT_TRUE(run.wait_for_text("Dialect             : dBase III")) << run.raw();
  // The report stands on a cleared screen from its second line on, and the
  // program waits.
  EXPECT_EQ(run.screen().row(1), "");
  EXPECT_EQ(run.screen().row(2), "Date of last update : March 7, 1989");
  EXPECT_EQ(run.screen().row(13), "Dialect             : dBase III");
  EXPECT_FALSE(run.screen().cursor_visible());
  EXPECT_FALSE(run.wait_exit(200ms));
  EXPECT_FALSE(same_mode(run.now(), run.before())) << "no key-wait mode while waiting";

  run.press("\x1b[A");  // an arrow key is one key press
  ASSERT_TRUE(run.wait_for(closing_screen_shown)) << run.screen().text();
  std::string rest;
  for (int r = 1; r <= kRows; ++r) {
    if (r != 10 && r != 11) rest += run.screen().row(r);
  }
  EXPECT_EQ(rest, "");
  EXPECT_FALSE(run.wait_exit(300ms)) << "the arrow key's bytes ended the second wait too";

  run.press("\xc3\xa9");  // so is a two-byte character
  ASSERT_TRUE(run.wait_exit());
  EXPECT_EQ(run.exit_status(), 0);
  EXPECT_EQ(run.screen().text(), std::string(kRows, '\n'));  // cleared at the end
  EXPECT_TRUE(run.screen().cursor_visible());
  EXPECT_TRUE(same_mode(run.now(), run.before()));
}

TEST_F(Terminal, KeysTypedDuringTheRunDoNotReachTheShell) {
  Session run({sample_});
  ASSERT_TRUE(run.wait_for_text("Dialect"));
  run.press("abcdef");  // arriving at once, one key press
  ASSERT_TRUE(run.wait_for(closing_screen_shown)) << run.screen().text();
  EXPECT_FALSE(run.wait_exit(300ms)) << "the bytes of one key press ended both waits";
  run.press("ghij");
  ASSERT_TRUE(run.wait_exit());
  EXPECT_EQ(run.exit_status(), 0);
  EXPECT_EQ(run.pending_input(), 0);
  EXPECT_TRUE(same_mode(run.now(), run.before()));
}

// A key press is its first byte and all that follows within its tail time,
// whatever the bytes are: no grammar of escape sequences to get wrong.
TEST_F(Terminal, OneKeyPressIsOneKey) {
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"the Linux console's F1", "\x1b[[A"},
      {"the Linux console's F5", "\x1b[[E"},
      {"rxvt's Alt+Up", "\x1b\x1b[A"},
      {"rxvt's Alt+Up in application mode", "\x1b\x1bOA"},
      {"xterm's reply to a device attributes query, 46 bytes",
       "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28;29;40;41;42c"},
      {"a pasted word", "pasted"},
      {"a character of three bytes", "\xe2\x82\xac"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Session run({sample_});
    ASSERT_TRUE(run.wait_for_text("Dialect"));
    run.press(c.bytes);
    ASSERT_TRUE(run.wait_for(closing_screen_shown)) << run.screen().text();
    EXPECT_FALSE(run.wait_exit(300ms)) << "one key press ended both waits";
    run.press("x");
    ASSERT_TRUE(run.wait_exit());
    EXPECT_EQ(run.exit_status(), 0);
    EXPECT_EQ(run.pending_input(), 0);
  }
}

// Enter pressed twice right after the command, before the report is out:
// the report still waits for a key of its own.
TEST_F(Terminal, KeysTypedBeforeAWaitDoNotCount) {
  RunSetup setup;
  setup.typed_ahead = "\r\r";
  Session run({sample_}, setup);
  ASSERT_TRUE(run.wait_for_text("Dialect"));
  ASSERT_TRUE(run.wait_key_wait());
  EXPECT_FALSE(run.wait_exit(300ms)) << "the keys typed ahead ended the waits";
  EXPECT_FALSE(closing_screen_shown(run.screen()));
  run.press("x");
  ASSERT_TRUE(run.wait_for(closing_screen_shown));
  run.press("x");
  ASSERT_TRUE(run.wait_exit());
  EXPECT_EQ(run.exit_status(), 0);
}

TEST_F(Terminal, SignalsGiveTheTerminalBackAndEndTheProgram) {
  struct Case {
    const char* what;
    const char* keys;  // typed, or nullptr to send `signal_number` with kill()
    int signal_number;
  };
  const Case cases[] = {
      {"Ctrl-C", "\x03", SIGINT},
      {"Ctrl-\\", "\x1c", SIGQUIT},
      {"SIGTERM", nullptr, SIGTERM},
      {"SIGHUP", nullptr, SIGHUP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session run({sample_});
    ASSERT_TRUE(run.wait_for_text("Dialect"));
    if (c.keys != nullptr) {
      run.press(c.keys);
    } else {
      kill(run.pid(), c.signal_number);
    }
    ASSERT_TRUE(run.wait_exit());
    EXPECT_EQ(run.exit_signal(), c.signal_number);
    EXPECT_TRUE(run.screen().cursor_visible());
    EXPECT_TRUE(same_mode(run.now(), run.before()));
  }
}

TEST_F(Terminal, StopAndContinueTakeTheKeyModeAgain) {
  Session run({sample_});
  ASSERT_TRUE(run.wait_for_text("Dialect"));
  kill(run.pid(), SIGSTOP);
  // While the job is stopped its shell puts its own mode back.
  const termios shell_mode = run.before();
  ASSERT_TRUE(run.wait_for([&](const Screen&) {
    int status;
    return waitpid(run.pid(), &status, WNOHANG | WUNTRACED) == run.pid();
  }));
  run.set_mode(shell_mode);
  kill(run.pid(), SIGCONT);
  ASSERT_TRUE(run.wait_for([&](const Screen&) { return (run.now().c_lflag & ICANON) == 0; }));
  run.press("x");
  ASSERT_TRUE(run.wait_for(closing_screen_shown));
  run.press("y");
  ASSERT_TRUE(run.wait_exit());
  EXPECT_EQ(run.exit_status(), 0);
  EXPECT_TRUE(same_mode(run.now(), run.before()));
}

TEST_F(Terminal, CtrlZSuspendsWithTheTerminalGivenBackAndFgResumesTheWait) {
  Session run({sample_}, "xterm", nullptr, /*as_job=*/true);
  ASSERT_TRUE(run.wait_for_text("Dialect"));
  ASSERT_FALSE(run.screen().cursor_visible());
  run.press("\x1a");  // Ctrl-Z
  ASSERT_TRUE(run.wait_stopped()) << run.raw();
  EXPECT_TRUE(run.wait_for([](const Screen& s) { return s.cursor_visible(); }));
  EXPECT_TRUE(same_mode(run.now(), run.before()));

  run.resume();
  ASSERT_TRUE(run.wait_for([&](const Screen& s) {
    return !s.cursor_visible() && (run.now().c_lflag & (ICANON | ECHO)) == 0;
  }));
  run.press("x");
  ASSERT_TRUE(run.wait_for(closing_screen_shown));
  run.press("x");
  ASSERT_TRUE(run.wait_exit());
  EXPECT_EQ(run.exit_status(), 0);
  EXPECT_TRUE(run.screen().cursor_visible());
  EXPECT_TRUE(same_mode(run.now(), run.before()));
}

TEST_F(Terminal, RedirectedOutputHoldsExactlyTheReport) {
  const std::string out = dir_.path() + "/report.txt";
  Session run({sample_}, "xterm", out.c_str());
  ASSERT_TRUE(run.wait_for([](const Screen& s) { return s.clears() >= 1; }));
  EXPECT_FALSE(run.wait_exit(200ms)) << "the key wait still happens on the terminal";
  run.press("x");
  ASSERT_TRUE(run.wait_for(closing_screen_shown));
  run.press("x");
  ASSERT_TRUE(run.wait_exit());
  EXPECT_EQ(run.exit_status(), 0);
  std::ifstream file(out, std::ios::binary);
  std::stringstream contents;
  contents << file.rdbuf();
  EXPECT_EQ(contents.str(), kSampleReport);
  EXPECT_EQ(run.raw().find("Dialect"), std::string::npos);
}

TEST_F(Terminal, DumbTerminalGetsNoEscapeSequences) {
  for (const char* term : {"dumb", static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(term == nullptr ? "TERM unset" : term);
    Session run({sample_}, term);
    ASSERT_TRUE(run.wait_for_text("Dialect"));
    EXPECT_FALSE(run.wait_exit(200ms));
    run.press("x");
    ASSERT_TRUE(run.wait_for_text(std::string("A Little Utility by\n") + kUnixCreditLine + "\n"))
        << run.raw();
    run.press("x");
    ASSERT_TRUE(run.wait_exit());
    EXPECT_EQ(run.exit_status(), 0);
    EXPECT_EQ(run.raw().find('\x1b'), std::string::npos);
    EXPECT_TRUE(same_mode(run.now(), run.before()));
  }
}

// Piped into a pager or another program, the report goes through the pipe
// and the terminal is the other program's: nothing cleared, no waits, the
// mode never changed.
TEST_F(Terminal, APipeIsNotAScreen) {
  Session run({sample_}, with_output(Output::pipe));
  ASSERT_TRUE(run.wait_exit()) << "waited for a key";
  EXPECT_EQ(run.exit_status(), 0);
  EXPECT_EQ(run.piped_output(), kSampleReport);
  EXPECT_EQ(run.raw(), "");
  EXPECT_TRUE(same_mode(run.now(), run.before()));
}

// With standard output closed the report has nowhere to go: the run fails
// and says so on standard error; the report does not reach the terminal by
// another way.
TEST_F(Terminal, ClosedOutputFailsTheRun) {
  Session run({sample_}, with_output(Output::closed));
  ASSERT_TRUE(run.wait_for_text("hdrvue: standard output: Bad file descriptor")) << run.raw();
  ASSERT_TRUE(run.wait_exit());
  EXPECT_EQ(run.exit_status(), 1);
  EXPECT_EQ(run.raw().find("Dialect"), std::string::npos);
  EXPECT_TRUE(same_mode(run.now(), run.before()));
}

#ifdef HDRVUE_SLOW_TCSETATTR
// A signal at any moment leaves the terminal as it was: the moments tried
// are those right after each change of the terminal (the program's own
// tcsetattr() made slow), on the way in and on the way out.
TEST_F(Terminal, ASignalAtTheMomentOfAChangeLeavesTheTerminalAsItWas) {
  struct Case {
    const char* what;
    bool at_the_end;   // the change on the way out, after both keys
    const char* keys;  // typed in the moment: Ctrl-C or Ctrl-Z
  };
  const Case cases[] = {
      {"Ctrl-C on the way in", false, "\x03"},
      {"Ctrl-Z on the way in", false, "\x1a"},
      {"Ctrl-C on the way out", true, "\x03"},
      {"Ctrl-Z on the way out", true, "\x1a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int marks[2];
    ASSERT_EQ(pipe(marks), 0);
    RunSetup setup;
    setup.as_job = true;
    setup.binary = HDRVUE_DYNAMIC_BINARY;
    setup.environment = {std::string("LD_PRELOAD=") + HDRVUE_SLOW_TCSETATTR,
                         std::string("LD_LIBRARY_PATH=") + HDRVUE_SLOW_TCSETATTR_DIR,
                         "HDRVUE_TEST_MARK_FD=" + std::to_string(marks[1]),
                         "ASAN_OPTIONS=verify_asan_link_order=0"};
    Session run({sample_}, setup);
    close(marks[1]);
    const auto next_change = [&] {
      char mark;
      pollfd ready = {marks[0], POLLIN, 0};
      return poll(&ready, 1, 5000) == 1 && read(marks[0], &mark, 1) == 1;
    };
    ASSERT_TRUE(next_change()) << "the key mode, on the way in";
    if (c.at_the_end) {
      ASSERT_TRUE(run.wait_for_text("Dialect"));
      run.press("x");
      ASSERT_TRUE(run.wait_for(closing_screen_shown));
      run.press("x");
      ASSERT_TRUE(next_change()) << "the mode as found, on the way out";
    }
    run.send(c.keys);
    if (c.keys[0] == '\x1a') {
      ASSERT_TRUE(run.wait_stopped(10s)) << run.raw();
      EXPECT_TRUE(same_mode(run.now(), run.before())) << "while stopped";
      run.resume();
      if (!c.at_the_end) {
        ASSERT_TRUE(run.wait_for_text("Dialect"));
        ASSERT_TRUE(run.wait_for([&](const Screen&) { return (run.now().c_lflag & ICANON) == 0; }));
        run.press("x");
        ASSERT_TRUE(run.wait_for(closing_screen_shown));
        run.press("x");
      }
      ASSERT_TRUE(run.wait_exit(10s));
      EXPECT_EQ(run.exit_status(), 0);
    } else {
      ASSERT_TRUE(run.wait_exit(10s));
      EXPECT_EQ(run.exit_status(), 128 + SIGINT);
    }
    EXPECT_TRUE(same_mode(run.now(), run.before())) << "at the end";
    close(marks[0]);
  }
}
#endif

// In a small window each closing line moves up or left only as far as it
// must to stand whole on a row of its own.
TEST_F(Terminal, TheClosingLinesFitASmallWindow) {
  const struct {
    int rows;
    int columns;
    int title_row, title_column;
    int credit_row, credit_column;
  } cases[] = {
      {8, 40, 7, 22, 8, 9},
      {10, 80, 9, 31, 10, 24},
      {24, 50, 10, 31, 11, 19},
      {11, 55, 10, 31, 11, 24},  // just large enough: where they always are
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
    RunSetup setup;
    setup.rows = c.rows;
    setup.columns = c.columns;
    Session run({sample_}, setup);
    run.press("x");
    const std::string title = std::string(c.title_column - 1, ' ') + "A Little Utility by";
    const std::string credit = std::string(c.credit_column - 1, ' ') + kUnixCreditLine;
    ASSERT_TRUE(run.wait_for([&](const Screen& s) {
      return s.row(c.title_row) == title && s.row(c.credit_row) == credit;
    })) << run.screen().text();
    std::string rest;
    for (int r = 1; r <= c.rows; ++r) {
      if (r != c.title_row && r != c.credit_row) rest += run.screen().row(r);
    }
    EXPECT_EQ(rest, "");
    run.press("x");
    ASSERT_TRUE(run.wait_exit());
    EXPECT_EQ(run.exit_status(), 0);
  }
}

// A refusal sent to a file or a pipe also reaches the person at the
// terminal, on standard error; standard output keeps exactly what it got.
TEST_F(Terminal, ARefusalSentAwayIsShownOnTheTerminalToo) {
  const std::string missing = dir_.path() + "/nosuch.dbf";
  const std::string not_found =
      "\n" + upper_cased(missing) + " was not found, please check the filename.\n";
  const std::string out = dir_.path() + "/report.txt";
  const struct {
    const char* what;
    Output output;
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {"not found, to a file", Output::file, {missing}, not_found},
      {"not found, to a pipe", Output::pipe, {missing}, not_found},
      {"the usage text, to a pipe", Output::pipe, {}, "\nUsage - C:\\>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunSetup setup = with_output(c.output);
    setup.stdout_path = out.c_str();
    Session run(c.arguments, setup);
    ASSERT_TRUE(run.wait_exit());
    EXPECT_EQ(run.exit_status(), 1);
    std::string sent;
    if (c.output == Output::pipe) {
      sent = run.piped_output();
    } else {
      std::ifstream file(out, std::ios::binary);
      std::stringstream contents;
      contents << file.rdbuf();
      sent = contents.str();
    }
    EXPECT_EQ(sent.find(c.message), 0u) << sent;
    std::string shown = run.raw();
    for (std::size_t at; (at = shown.find("\r\n")) != std::string::npos;) shown.erase(at, 1);
    EXPECT_NE(shown.find(c.message), std::string::npos) << run.raw();
    EXPECT_TRUE(same_mode(run.now(), run.before()));
  }
}

// SIGPIPE while the terminal is held (the message on output not written, to
// a standard error that nobody reads): the terminal is given back first.
TEST_F(Terminal, SigpipeGivesTheTerminalBackFirst) {
  RunSetup setup = with_output(Output::file);
  setup.stdout_path = "/dev/full";
  setup.stderr_to_closed_pipe = true;
  Session run({sample_}, setup);
  ASSERT_TRUE(run.wait_exit());
  EXPECT_EQ(run.exit_signal(), SIGPIPE);
  EXPECT_TRUE(run.screen().cursor_visible());
  EXPECT_TRUE(same_mode(run.now(), run.before()));
}

// The name is upper-cased for the report, not in the command line that ps
// and /proc show.
TEST_F(Terminal, TheCommandLineStaysAsTyped) {
  Session run({sample_});
  ASSERT_TRUE(run.wait_key_wait());
  std::ifstream cmdline("/proc/" + std::to_string(run.pid()) + "/cmdline", std::ios::binary);
  std::stringstream contents;
  contents << cmdline.rdbuf();
  EXPECT_NE(contents.str().find(std::string(1, '\0') + sample_ + '\0'), std::string::npos)
      << contents.str();
  run.press("x");
  run.press("x");
  ASSERT_TRUE(run.wait_exit());
}

// An interactive bash on the terminal, with job control, for running the
// program as its users run it.
class Bash {
 public:
  Bash() : session_({}, setup()) {}

  Session& session() { return session_; }

  // Types `line` at the shell's next prompt: the first one, or the one
  // after the command typed before. Typed earlier, the line would go to the
  // program still running. The prompts are numbered (the shell redraws a
  // prompt when a typed line wraps): the next is the one of the next number.
  void type(const std::string& line) {
    const std::string prompt = "[" + std::to_string(++commands_typed_) + "]$ ";
    ASSERT_TRUE(session_.wait_for(
        [&](const Screen&) { return session_.raw().find(prompt) != std::string::npos; }))
        << session_.raw();
    session_.send(line + "\r");
  }

  bool shows(const std::string& text, std::chrono::milliseconds timeout = 10s) {
    return session_.wait_for(
        [&](const Screen& s) { return s.text().find(text) != std::string::npos; }, timeout);
  }

 private:
  static RunSetup setup() {
    RunSetup setup;
    setup.in_bash = true;
    return setup;
  }
  Session session_;
  int commands_typed_ = 0;
};

class InBash : public Terminal {
 protected:
  void SetUp() override {
    if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no /bin/bash";
  }
};

// Whenever the program is stopped (by SIGTTOU from the background, by
// Ctrl-Z), SIGTERM still ends it once it is continued: nothing that can
// stop it is done with the signals that end it blocked.
TEST_F(InBash, AStoppedProgramStillEndsOnASignal) {
  const std::string index = dir_.write("orders.ntx", index_image(64, 22, "ORDERS->CUSTOMER"));
  {
    SCOPED_TRACE("timeout puts it in a process group of its own");
    Bash bash;
    bash.type("bash -c \"timeout 2 " + command_line({index}) + "\"; echo status=$?");
    EXPECT_TRUE(bash.shows("status=124")) << bash.session().screen().text();
  }
  {
    SCOPED_TRACE("started in the background, then kill %1");
    Bash bash;
    bash.type(command_line({sample_}) + " &");
    bash.type("sleep 0.5; kill %1; sleep 0.5");
    bash.type("");  // the shell tells how its jobs ended before its prompt
    EXPECT_TRUE(bash.shows("Terminated")) << bash.session().screen().text();
    EXPECT_TRUE(bash.session().screen().cursor_visible());
  }
  {
    SCOPED_TRACE("Ctrl-Z at a wait, then kill %1");
    Bash bash;
    bash.type(command_line({sample_}));
    ASSERT_TRUE(bash.shows("Dialect")) << bash.session().raw();
    bash.session().press("\x1a");
    ASSERT_TRUE(bash.shows("Stopped")) << bash.session().screen().text();
    bash.type("kill %1; sleep 0.5");
    bash.type("");
    EXPECT_TRUE(bash.shows("Terminated")) << bash.session().screen().text();
    EXPECT_TRUE(bash.session().screen().cursor_visible());
  }
}

// Ctrl-Z at either wait, then fg: the screen shows again what it showed,
// not the shell's lines.
TEST_F(InBash, FgShowsTheScreenAgain) {
  const struct {
    const char* what;
    std::string redirection;
    const char* last_report_row;  // row 13
  } cases[] = {
      {"the report on the terminal", "", "Dialect             : dBase III"},
      {"the report in a file: a cleared screen", " > report.txt", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bash bash;
    Session& run = bash.session();
    bash.type("cd '" + dir_.path() + "'");
    bash.type(command_line({sample_}) + c.redirection);
    ASSERT_TRUE(run.wait_key_wait()) << run.raw();
    std::vector<std::string> report;
    for (int r = 1; r <= kRows; ++r) report.push_back(run.screen().row(r));
    ASSERT_EQ(report[12], c.last_report_row);

    run.press("\x1a");
    ASSERT_TRUE(bash.shows("Stopped")) << run.screen().text();
    bash.type("fg");
    ASSERT_TRUE(run.wait_for([&](const Screen& s) {
      for (int r = 1; r <= kRows; ++r) {
        if (s.row(r) != report[r - 1]) return false;
      }
      return true;
    })) << run.screen().text();

    run.press("x");
    ASSERT_TRUE(run.wait_for(closing_screen_shown)) << run.screen().text();
    run.press("\x1a");
    ASSERT_TRUE(bash.shows("Stopped")) << run.screen().text();
    bash.type("fg");
    ASSERT_TRUE(run.wait_for([](const Screen& s) {
      std::string rest;
      for (int r = 1; r <= kRows; ++r) {
        if (r != 10 && r != 11) rest += s.row(r);
      }
      return closing_screen_shown(s) && rest.empty();
    })) << run.screen().text();
    run.press("x");
    bash.type("echo status=$?");
    EXPECT_TRUE(bash.shows("status=0")) << run.screen().text();
  }
}

TEST(NoTerminal, NoWaitsAndNoEscapeBytes) {
  TempDir dir;
  const std::string path = dir.write("orders.dbf", sample_table());
  const RunResult run = run_program({path});  // a new session: no controlling terminal
  EXPECT_EQ(run.out, kSampleReport);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
}

}  // namespace
}  // namespace hdrvue::testing
