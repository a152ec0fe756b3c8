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
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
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
  Screen() { clear(); }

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
    for (int r = 1; r <= kRows; ++r) all += row(r) + "\n";
    return all;
  }
  bool cursor_visible() const { return cursor_visible_; }
  int escapes() const { return escapes_; }
  int clears() const { return clears_; }

 private:
  void clear() { cells_.assign(kRows, std::string(kColumns, ' ')); }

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
      if (row_ < kRows - 1) ++row_;
    } else if (ch >= 0x20 && column_ < kColumns) {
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
};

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
      : Session(arguments, RunSetup{term, stdout_path != nullptr ? Output::file : Output::terminal,
                                 stdout_path, as_job, HDRVUE_BINARY, {}}) {}

  Session(const std::vector<std::string>& arguments, const RunSetup& setup) : setup_(setup) {
    winsize size{kRows, kColumns, 0, 0};
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) std::abort();
    if (pipe(shell_events_) != 0 || pipe(shell_commands_) != 0 || pipe(out_pipe_) != 0) {
      std::abort();
    }
    tcgetattr(slave_, &before_);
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
      close(out_pipe_[0]);
      close(out_pipe_[1]);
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

  void send(const std::string& keys) {
    ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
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
  void pump(int milliseconds) {
    pollfd ready = {master_, POLLIN, 0};
    if (poll(&ready, 1, milliseconds) <= 0) return;
    char buffer[4096];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n > 0) {
      raw_.append(buffer, static_cast<std::size_t>(n));
      screen_.feed(std::string(buffer, static_cast<std::size_t>(n)));
    }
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

  run.send("\x1b[A");  // an arrow key is one key press
  ASSERT_TRUE(run.wait_for(closing_screen_shown)) << run.screen().text();
  std::string rest;
  for (int r = 1; r <= kRows; ++r) {
    if (r != 10 && r != 11) rest += run.screen().row(r);
  }
  EXPECT_EQ(rest, "");
  EXPECT_FALSE(run.wait_exit(300ms)) << "the arrow key's bytes ended the second wait too";

  run.send("\xc3\xa9");  // so is a two-byte character
  ASSERT_TRUE(run.wait_exit());
  EXPECT_EQ(run.exit_status(), 0);
  EXPECT_EQ(run.screen().text(), std::string(kRows, '\n'));  // cleared at the end
  EXPECT_TRUE(run.screen().cursor_visible());
  EXPECT_TRUE(same_mode(run.now(), run.before()));
}

TEST_F(Terminal, KeysTypedDuringTheRunDoNotReachTheShell) {
  Session run({sample_});
  ASSERT_TRUE(run.wait_for_text("Dialect"));
  run.send("abcdef");
  ASSERT_TRUE(run.wait_exit());
  EXPECT_EQ(run.exit_status(), 0);
  EXPECT_EQ(run.pending_input(), 0);
  EXPECT_TRUE(same_mode(run.now(), run.before()));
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
      run.send(c.keys);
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
  run.send("xy");
  ASSERT_TRUE(run.wait_exit());
  EXPECT_EQ(run.exit_status(), 0);
  EXPECT_TRUE(same_mode(run.now(), run.before()));
}

TEST_F(Terminal, CtrlZSuspendsWithTheTerminalGivenBackAndFgResumesTheWait) {
  Session run({sample_}, "xterm", nullptr, /*as_job=*/true);
  ASSERT_TRUE(run.wait_for_text("Dialect"));
  ASSERT_FALSE(run.screen().cursor_visible());
  run.send("\x1a");  // Ctrl-Z
  ASSERT_TRUE(run.wait_stopped()) << run.raw();
  EXPECT_TRUE(run.screen().cursor_visible());
  EXPECT_TRUE(same_mode(run.now(), run.before()));

  run.resume();
  ASSERT_TRUE(run.wait_for([&](const Screen& s) {
    return !s.cursor_visible() && (run.now().c_lflag & (ICANON | ECHO)) == 0;
  }));
  run.send("x");
  ASSERT_TRUE(run.wait_for(closing_screen_shown));
  run.send("x");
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
  run.send("x");
  ASSERT_TRUE(run.wait_for(closing_screen_shown));
  run.send("x");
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
    run.send("x");
    ASSERT_TRUE(run.wait_for_text(std::string("A Little Utility by\n") + kUnixCreditLine + "\n"))
        << run.raw();
    run.send("x");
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
      run.send("x");
      ASSERT_TRUE(run.wait_for(closing_screen_shown));
      run.send("x");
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
        run.send("x");
        ASSERT_TRUE(run.wait_for(closing_screen_shown));
        run.send("x");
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
