// The program in a real pseudo-terminal: the screen model, the session and
// its job-control shell, and the probe for the key wait.
#include "pty_session.h"

#include <elf.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "console/terminal/terminal.h"
#include "process_posix.h"

namespace hdrvue::testing {

Screen::Screen(int rows, int columns) : rows_(rows), columns_(columns) { clear(); }

void Screen::feed(const std::string& bytes) {
  for (char ch : bytes) feed(static_cast<unsigned char>(ch));
}

std::string Screen::row(int r) const {
  std::string line = cells_[r - 1];
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

std::string Screen::text() const {
  std::string all;
  for (int r = 1; r <= rows_; ++r) all += row(r) + "\n";
  return all;
}

void Screen::clear() { cells_.assign(rows_, std::string(columns_, ' ')); }

void Screen::feed(unsigned char ch) {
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

void Screen::apply(const std::string& csi) {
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

bool pseudo_terminal_available() {
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return false;
  close(master);
  close(slave);
  return true;
}

void PseudoTerminalTest::SetUp() {
  if (!pseudo_terminal_available()) GTEST_SKIP() << "no pseudo-terminal here";
}

::testing::AssertionResult same_settings(const termios& now, const termios& before) {
  ::testing::AssertionResult result = ::testing::AssertionSuccess();
  bool differ = false;
  const auto compare = [&](const char* what, unsigned long is, unsigned long was) {
    if (is == was) return;
    if (!differ) result = ::testing::AssertionFailure();
    differ = true;
    result << what << " is 0x" << std::hex << is << ", was 0x" << was << std::dec << "; ";
  };
  compare("c_iflag", now.c_iflag, before.c_iflag);
  compare("c_oflag", now.c_oflag, before.c_oflag);
  compare("c_cflag", now.c_cflag, before.c_cflag);
  compare("c_lflag", now.c_lflag, before.c_lflag);
  for (std::size_t i = 0; i < NCCS; ++i) {
    const std::string name = i == VMIN    ? "VMIN"
                             : i == VTIME ? "VTIME"
                             : i == VINTR ? "VINTR"
                             : i == VSUSP ? "VSUSP"
                                          : "c_cc[" + std::to_string(i) + "]";
    compare(name.c_str(), now.c_cc[i], before.c_cc[i]);
  }
  compare("input speed", cfgetispeed(&now), cfgetispeed(&before));
  compare("output speed", cfgetospeed(&now), cfgetospeed(&before));
  if (!differ) result << "the settings are as they were";
  return result;
}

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

Session::Session(const std::vector<std::string>& arguments, const char* term,
                 const char* stdout_path, bool as_job)
    : Session(arguments, setup_of(term, stdout_path, as_job)) {}

Session::Session(const std::vector<std::string>& arguments, const RunSetup& setup)
    : setup_(setup), screen_(setup.rows, setup.columns) {
  winsize size{static_cast<unsigned short>(setup.rows),
               static_cast<unsigned short>(setup.columns), 0, 0};
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
    throw std::runtime_error(std::string("no pseudo-terminal: ") + std::strerror(errno));
  }
  const bool out_made = setup.output == Output::socket
                            ? socketpair(AF_UNIX, SOCK_STREAM, 0, out_pipe_) == 0
                            : pipe(out_pipe_) == 0;
  if (pipe(shell_events_) != 0 || pipe(shell_commands_) != 0 || !out_made) {
    const int error = errno;
    close_all();
    throw std::runtime_error(std::string("no pipe: ") + std::strerror(error));
  }
  if (setup.settings) {
    termios settings;
    tcgetattr(slave_, &settings);
    setup.settings(settings);
    tcsetattr(slave_, TCSANOW, &settings);
  }
  tcgetattr(slave_, &before_);
  if (!setup.typed_ahead.empty()) send(setup.typed_ahead);
  child_ = fork();
  if (child_ < 0) {
    const int error = errno;
    close_all();
    throw std::runtime_error(std::string("no process: ") + std::strerror(error));
  }
  if (child_ == 0) {
    // As a login on a terminal starts: every signal's action the default
    // and none blocked, whatever the test was started with (a command
    // started with `&` by a shell without job control ignores SIGINT and
    // SIGQUIT, one under nohup SIGHUP).
    for (const int signal_number : {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGTERM, SIGTSTP, SIGTTIN,
                                    SIGTTOU, SIGCONT}) {
      signal(signal_number, SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    close(master_);
    login_tty(dup(slave_));  // new session, controlling terminal, fds 0 to 2
    if (setup.output == Output::file) {
      const int out = open(setup.stdout_path, O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(out, 1);
      close(out);
    } else if (setup.output == Output::pipe || setup.output == Output::socket) {
      dup2(out_pipe_[1], 1);
    } else if (setup.output == Output::closed) {
      close(1);
    }
    if (setup.stderr_path != nullptr) {
      const int err = open(setup.stderr_path, O_WRONLY | O_APPEND);
      dup2(err, 2);
      close(err);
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
    for (const int signal_number : setup.ignored_signals) signal(signal_number, SIG_IGN);
    // No core file from the signals that end the program with one.
    const rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    if (setup.inherited_descriptors > 0) {
      rlimit limit;
      getrlimit(RLIMIT_NOFILE, &limit);
      const rlim_t wanted = static_cast<rlim_t>(setup.inherited_descriptors) + 64;
      if (limit.rlim_cur < wanted) limit.rlim_cur = std::min(wanted, limit.rlim_max);
      setrlimit(RLIMIT_NOFILE, &limit);
      const int null = open("/dev/null", O_RDONLY);
      for (int fd = 3; fd < setup.inherited_descriptors; ++fd) {
        if (fd != null) dup2(null, fd);
      }
    }
    if (setup.input_closed) close(0);
    if (setup.shell != nullptr) exec_shell();
    if (setup.orphaned_background) run_in_orphaned_group(arguments);
    if (setup.as_job) run_as_job(arguments);
    exec_program(arguments);
  }
  close(shell_events_[1]);
  close(shell_commands_[0]);
  close(out_pipe_[1]);
  shell_events_[1] = shell_commands_[0] = out_pipe_[1] = -1;
}

Session::~Session() {
  if (child_ > 0 && !exited_) {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
  }
  close_all();
}

void Session::close_all() {
  for (int* fd : {&master_, &slave_, &shell_events_[0], &shell_events_[1], &shell_commands_[0],
                  &shell_commands_[1], &out_pipe_[0], &out_pipe_[1]}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}

std::string Session::piped_output() {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(out_pipe_[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  return text;
}

bool Session::wait_stopped(std::chrono::milliseconds timeout) {
  return wait_for(
      [&](const Screen&) {
        pollfd ready = {shell_events_[0], POLLIN, 0};
        char event;
        return poll(&ready, 1, 0) == 1 && read(shell_events_[0], &event, 1) == 1;
      },
      timeout);
}

void Session::resume() { ASSERT_EQ(write(shell_commands_[1], "c", 1), 1); }

void Session::take_foreground() { ASSERT_EQ(write(shell_commands_[1], "t", 1), 1); }

bool Session::wait_for(const std::function<bool(const Screen&)>& done,
                       std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done(screen_)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    pump(20);
  }
  return true;
}

bool Session::wait_for_text(const std::string& text) {
  return wait_for([&](const Screen& s) { return s.text().find(text) != std::string::npos; });
}

RunSetup Session::setup_of(const char* term, const char* stdout_path, bool as_job) {
  RunSetup setup;
  setup.term = term;
  setup.output = stdout_path != nullptr ? Output::file : Output::terminal;
  setup.stdout_path = stdout_path;
  setup.as_job = as_job;
  return setup;
}

void Session::write_on_screen(const std::string& text) {
  ASSERT_EQ(write(slave_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

void Session::send(const std::string& keys) {
  ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
}

void Session::resize(int rows, int columns) {
  const winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
  ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &size), 0);
}

void Session::stop_output() {
  send("\x13");
  // The line discipline takes the key as it comes; a terminal whose output
  // is stopped has no room for more.
  ASSERT_TRUE(wait_for([&](const Screen&) {
    pollfd room = {slave_, POLLOUT, 0};
    return poll(&room, 1, 0) == 0;
  })) << "the output did not stop";
}

void Session::start_output() { send("\x11"); }

void Session::hang_up() {
  close(master_);
  master_ = -1;
}

bool Session::wait_key_wait(std::chrono::milliseconds timeout) {
  if (!wait_for([&](const Screen&) { return program_waits_for_key(); }, timeout)) return false;
  while (pump(0)) {
  }  // all it wrote before the wait
  return true;
}

void Session::press(const std::string& keys) {
  ASSERT_TRUE(wait_key_wait()) << "no key wait began\n" << raw_;
  send(keys);
  ASSERT_TRUE(wait_for([&](const Screen&) { return !program_waits_for_key(); }));
}

bool Session::wait_exit(std::chrono::milliseconds timeout) {
  exited_ = wait_for(
      [&](const Screen&) { return waitpid(child_, &status_, WNOHANG) == child_; }, timeout);
  if (exited_) pump(0);  // what it wrote last
  return exited_;
}

int Session::exit_status() const { return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }
int Session::exit_signal() const { return WIFSIGNALED(status_) ? WTERMSIG(status_) : 0; }

termios Session::now() const {
  termios mode;
  tcgetattr(slave_, &mode);
  return mode;
}

void Session::set_mode(const termios& mode) { tcsetattr(slave_, TCSANOW, &mode); }

int Session::pending_input() const {
  int count = 0;
  ioctl(slave_, FIONREAD, &count);
  return count;
}

bool Session::pump(int milliseconds) {
  pollfd ready = {master_, POLLIN, 0};
  if (poll(&ready, 1, milliseconds) <= 0) return false;
  char buffer[4096];
  const ssize_t n = read(master_, buffer, sizeof buffer);
  if (n <= 0) return false;
  raw_.append(buffer, static_cast<std::size_t>(n));
  screen_.feed(std::string(buffer, static_cast<std::size_t>(n)));
  return true;
}

namespace {

// How a system call that waits for input takes its time limit.
enum class Limit {
  milliseconds,  // an int, negative for none (poll)
  timeval,       // a pointer to seconds and microseconds, null for none (select)
  timespec,      // a pointer to seconds and nanoseconds, null for none (pselect6, ppoll)
};

// A system call that waits for input: its number, whether it takes an
// array of pollfd (argument 0) or descriptor sets (the read set argument
// 1), the argument (counted from 0) that holds its time limit and how, and
// the size of each of the limit's two numbers.
struct WaitCall {
  long number;
  bool polls;
  int limit_argument;
  Limit limit;
  int word_bytes;
  // The byte order of the process's memory, which is not the tests' own
  // where they run under qemu-user on another machine's byte order.
  bool big_endian = false;
};

constexpr WaitCall select_call(long number, int word_bytes) {
  return {number, false, 4, Limit::timeval, word_bytes};
}
constexpr WaitCall pselect_call(long number, int word_bytes) {
  return {number, false, 4, Limit::timespec, word_bytes};
}
constexpr WaitCall poll_call(long number) { return {number, true, 2, Limit::milliseconds, 0}; }
constexpr WaitCall ppoll_call(long number, int word_bytes) {
  return {number, true, 2, Limit::timespec, word_bytes};
}

// The waiting calls of one kernel ABI, known by the ELF machine and class
// of the executable the kernel runs: /proc/PID/syscall gives the numbers of
// that ABI. Under qemu-user the executable is the emulator's, and the
// calls are those it makes on the host for the program. The 32-bit ABIs
// have calls with 32-bit times and, from Linux 5.1 on, calls with 64-bit
// ones.
struct WaitCalls {
  unsigned machine;
  unsigned char elf_class;
  std::vector<WaitCall> calls;
};

const std::vector<WaitCalls>& wait_calls() {
  static const std::vector<WaitCalls> table = {
      {EM_X86_64, ELFCLASS64,
       {poll_call(7), select_call(23, 8), pselect_call(270, 8), ppoll_call(271, 8)}},
      {EM_386, ELFCLASS32,
       {select_call(142, 4), poll_call(168), pselect_call(308, 4), ppoll_call(309, 4),
        pselect_call(413, 8), ppoll_call(414, 8)}},
      {EM_AARCH64, ELFCLASS64, {pselect_call(72, 8), ppoll_call(73, 8)}},
      {EM_RISCV, ELFCLASS64, {pselect_call(72, 8), ppoll_call(73, 8)}},
      {EM_ARM, ELFCLASS32,
       {select_call(142, 4), poll_call(168), pselect_call(335, 4), ppoll_call(336, 4),
        pselect_call(413, 8), ppoll_call(414, 8)}},
      {EM_PPC64, ELFCLASS64,
       {select_call(82, 8), select_call(142, 8), poll_call(167), pselect_call(280, 8),
        ppoll_call(281, 8)}},
      {EM_S390, ELFCLASS64,
       {select_call(142, 8), poll_call(168), pselect_call(301, 8), ppoll_call(302, 8)}},
      {EM_MIPS, ELFCLASS64,
       {poll_call(5007), select_call(5022, 8), pselect_call(5260, 8), ppoll_call(5261, 8)}},
  };
  return table;
}

// The calls that wait for input in the ABI of process `pid`; where its
// executable is of no machine above, those of the tests' own build.
std::vector<WaitCall> wait_calls_of(pid_t pid) {
  std::ifstream exe("/proc/" + std::to_string(pid) + "/exe", std::ios::binary);
  unsigned char ident[EI_NIDENT + 4] = {};
  if (exe.read(reinterpret_cast<char*>(ident), sizeof ident)) {
    // e_machine follows e_type, in the byte order that EI_DATA names.
    const unsigned machine = ident[EI_DATA] == ELFDATA2MSB
                                 ? unsigned{ident[EI_NIDENT + 2]} << 8 | ident[EI_NIDENT + 3]
                                 : unsigned{ident[EI_NIDENT + 3]} << 8 | ident[EI_NIDENT + 2];
    for (const WaitCalls& abi : wait_calls()) {
      if (abi.machine != machine || abi.elf_class != ident[EI_CLASS]) continue;
      std::vector<WaitCall> calls = abi.calls;
      for (WaitCall& call : calls) call.big_endian = ident[EI_DATA] == ELFDATA2MSB;
      return calls;
    }
  }
  constexpr int word = sizeof(long);
  std::vector<WaitCall> own;
#ifdef SYS_select
  own.push_back(select_call(SYS_select, word));
#endif
#ifdef SYS_poll
  own.push_back(poll_call(SYS_poll));
#endif
  own.push_back(pselect_call(SYS_pselect6, word));
  own.push_back(ppoll_call(SYS_ppoll, word));
  for (WaitCall& call : own) call.big_endian = std::endian::native == std::endian::big;
  return own;
}

// Reads `size` bytes at `address` in the memory of process `pid`; false
// where the system does not let the test read it.
bool read_memory(pid_t pid, unsigned long long address, void* into, std::size_t size) {
  const int fd = open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const ssize_t n = pread(fd, into, size, static_cast<off_t>(address));
  close(fd);
  return n == static_cast<ssize_t>(size);
}

// The signed number of `bytes` (2, 4 or 8) bytes at `address` in process
// `pid`, in the byte order of that process.
bool read_number(pid_t pid, unsigned long long address, int bytes, bool big_endian,
                 long long& number) {
  unsigned char raw[8] = {};
  if (!read_memory(pid, address, raw, static_cast<std::size_t>(bytes))) return false;
  unsigned long long value = 0;
  for (int i = 0; i < bytes; ++i) {
    value = value << 8 | raw[big_endian ? i : bytes - 1 - i];
  }
  const int unused_bits = 64 - 8 * bytes;
  number = unused_bits == 0 ? static_cast<long long>(value)
                            : static_cast<long long>(value << unused_bits) >> unused_bits;
  return true;
}

// Whether the wait `call` of process `pid`, with the arguments `argument`,
// asks for input (POLLIN in its first pollfd, or a read set). Where the
// memory cannot be read it is taken to.
bool asks_for_input(pid_t pid, const WaitCall& call,
                    const std::vector<unsigned long long>& argument) {
  if (!call.polls) return argument[1] != 0;
  long long events = POLLIN;
  read_number(pid, argument[0] + offsetof(pollfd, events), sizeof(short), call.big_endian,
              events);
  return (events & POLLIN) != 0;
}

// The time limit of the wait `call`, in nanoseconds, or -1 for none. Where
// the memory cannot be read the limit is taken to be none.
long long limit_of(pid_t pid, const WaitCall& call,
                   const std::vector<unsigned long long>& argument) {
  const unsigned long long value = argument[call.limit_argument];
  if (call.limit == Limit::milliseconds) {
    const auto milliseconds = static_cast<std::int32_t>(value & 0xffffffffu);
    return milliseconds < 0 ? -1 : milliseconds * 1000LL * 1000;
  }
  if (value == 0) return -1;
  long long seconds = 0;
  long long fraction = 0;
  if (!read_number(pid, value, call.word_bytes, call.big_endian, seconds) ||
      !read_number(pid, value + call.word_bytes, call.word_bytes, call.big_endian, fraction)) {
    return -1;
  }
  return seconds * 1000LL * 1000 * 1000 + fraction * (call.limit == Limit::timeval ? 1000 : 1);
}

// Whether process `pid` has a signal waiting to be delivered: one sent just
// now, to a process that has not yet woken up to take it.
bool has_signal_pending(const std::string& proc) {
  std::ifstream status(proc + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0) {
      if (line.find_first_not_of("0\t ", 7) != std::string::npos) return true;
    }
  }
  return false;
}

// What a process is doing, as far as the key waits go.
enum class Sleep {
  none,       // running, stopped, or with a signal about to wake it
  key_wait,   // asleep in a wait for a key
  elsewhere,  // asleep in another call: a write that waits for room, say
};

// Whether process `pid` is asleep, and in a wait for a key: a call that
// waits for input with no time limit, or one longer than the rest of a key
// press takes. /proc/PID/syscall holds the number of the call a process is
// in, then its arguments; a stopped process keeps showing the call it was
// in, so its state (in /proc/PID/stat) must be S, asleep. The signals are
// looked at first: once none is waiting and the process is asleep, any
// signal sent before has been taken.
Sleep sleep_of(pid_t pid) {
  const std::string proc = "/proc/" + std::to_string(pid);
  if (has_signal_pending(proc)) return Sleep::none;
  std::ifstream stat(proc + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return Sleep::none;
  const std::size_t end_of_name = line.rfind(')');
  if (end_of_name == std::string::npos || line.compare(end_of_name, 4, ") S ") != 0) {
    return Sleep::none;
  }

  std::ifstream syscall(proc + "/syscall");
  std::vector<std::string> fields;  // the call's number, then its arguments
  for (std::string field; syscall >> field;) fields.push_back(field);
  if (fields.size() < 7 || fields[0].find_first_not_of("0123456789") != std::string::npos) {
    return Sleep::none;  // "running", or -1 outside a call
  }
  const long number = std::stol(fields[0]);
  std::vector<unsigned long long> argument;
  for (std::size_t i = 1; i < 7; ++i) {
    argument.push_back(std::strtoull(fields[i].c_str(), nullptr, 16));
  }
  for (const WaitCall& call : wait_calls_of(pid)) {
    if (call.number != number) continue;
    if (!asks_for_input(pid, call, argument)) return Sleep::elsewhere;
    const long long limit = limit_of(pid, call, argument);
    const bool longer_than_a_key = limit < 0 || limit > kKeyTailMilliseconds * 1000LL * 1000;
    return longer_than_a_key ? Sleep::key_wait : Sleep::elsewhere;
  }
  return Sleep::elsewhere;
}

}  // namespace

bool Session::program_asleep(bool in_key_wait) const {
  // The shell that a session runs, or that runs the program as a job, waits
  // for input too.
  const bool with_root = setup_.shell == nullptr && !setup_.as_job;
  for (const pid_t pid : processes_below(child_, with_root)) {
    if (sleep_of(pid) == (in_key_wait ? Sleep::key_wait : Sleep::elsewhere)) return true;
  }
  return false;
}

bool Session::program_waits_for_key() const { return program_asleep(true); }

bool Session::wait_blocked(std::chrono::milliseconds timeout) {
  return wait_for(
      [&](const Screen&) { return program_asleep(false); }, timeout);
}

std::vector<pid_t> Session::processes_below(pid_t root, bool with_root) {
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

void Session::exec_program(const std::vector<std::string>& arguments) {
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

void Session::exec_shell() {
  // The prompt shows the number of the command it reads: "[1]$ ". bash
  // counts the commands itself; dash expands the prompt each time it shows
  // it.
  const std::string path = setup_.shell;
  const bool bash = path.size() >= 4 && path.compare(path.size() - 4, 4, "bash") == 0;
  std::vector<std::string> env_strings = {"PATH=/usr/bin:/bin", "HOME=/nonexistent",
                                          bash ? "PS1=[\\#]$ " : "PS1=[$((n=n+1))]$ "};
  if (setup_.term != nullptr) env_strings.push_back(std::string("TERM=") + setup_.term);
  std::vector<char*> env;
  for (std::string& e : env_strings) env.push_back(e.data());
  env.push_back(nullptr);
  std::vector<std::string> words = {path};
  if (bash) words.insert(words.end(), {"--norc", "--noprofile"});
  words.push_back("-i");
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  execve(argv[0], argv.data(), env.data());
  _exit(127);
}

namespace {

void on_child(int) {}

}  // namespace

void Session::run_as_job(const std::vector<std::string>& arguments) {
  close(shell_events_[0]);
  close(shell_commands_[1]);
  signal(SIGTTOU, SIG_IGN);
  const pid_t job = fork();
  if (job == 0) {
    setpgid(0, 0);
    if (!setup_.job_in_background) tcsetpgrp(0, getpid());
    signal(SIGTTOU, SIG_DFL);
    exec_program(arguments);
  }
  setpgid(job, job);
  if (!setup_.job_in_background) tcsetpgrp(0, job);
  // SIGCHLD, held but for the wait for the test's word, ends that wait
  // whenever the job stops or ends.
  signal(SIGCHLD, on_child);
  sigset_t child;
  sigemptyset(&child);
  sigaddset(&child, SIGCHLD);
  sigset_t open;
  sigprocmask(SIG_BLOCK, &child, &open);
  for (;;) {
    int status = 0;
    const pid_t changed = waitpid(job, &status, WNOHANG | WUNTRACED);
    if (changed < 0) _exit(126);
    if (changed == job) {
      if (!WIFSTOPPED(status)) {
        _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
      }
      tcsetpgrp(0, getpgrp());
      if (write(shell_events_[1], "S", 1) != 1) _exit(126);
    }
    pollfd word = {shell_commands_[0], POLLIN, 0};
    if (ppoll(&word, 1, nullptr, &open) != 1) continue;
    char command;
    if (read(shell_commands_[0], &command, 1) != 1) _exit(126);
    if (command == 'c') {  // fg
      tcsetpgrp(0, job);
      kill(-job, SIGCONT);
    } else if (command == 't') {  // the terminal taken back, the job left running
      tcsetpgrp(0, getpgrp());
    }
  }
}

void Session::run_in_orphaned_group(const std::vector<std::string>& arguments) {
  int status[2];
  if (pipe(status) != 0) _exit(126);
  const pid_t starter = fork();
  if (starter == 0) {
    setpgid(0, 0);  // a group of its own, in the background
    if (fork() == 0) {
      close(status[0]);
      // Only once the starter has gone is the group orphaned: its one
      // member then has a parent outside the session.
      while (getppid() == starter) usleep(1000);
      const pid_t program = fork();
      if (program == 0) {
        close(status[1]);
        exec_program(arguments);
      }
      int how = 0;
      waitpid(program, &how, 0);
      const unsigned char code = static_cast<unsigned char>(
          WIFEXITED(how) ? WEXITSTATUS(how) : 128 + WTERMSIG(how));
      if (write(status[1], &code, 1) != 1) _exit(126);
      _exit(0);
    }
    _exit(0);
  }
  close(status[1]);
  waitpid(starter, nullptr, 0);
  unsigned char code = 126;
  if (read(status[0], &code, 1) != 1) _exit(126);
  _exit(code);
}

std::string closing_screen_bytes() {
  return std::string(kClearScreen) + "\x1b[10;31HA Little Utility by\x1b[11;24H" + kUnixCreditLine +
         kHideCursor;
}

bool closing_screen_shown(const Screen& s) {
  return s.row(10) == std::string(30, ' ') + "A Little Utility by" &&
         s.row(11) == std::string(23, ' ') + kUnixCreditLine;
}

void end_with_both_keys(Session& run) {
  run.press("x");
  ASSERT_TRUE(run.wait_for(closing_screen_shown)) << run.screen().text();
  run.press("x");
  ASSERT_TRUE(run.wait_exit());
  EXPECT_EQ(run.exit_status(), 0);
}

namespace {

RunSetup shell_setup(const char* path) {
  RunSetup setup;
  setup.shell = path;
  return setup;
}

}  // namespace

Shell::Shell(const char* path) : session_({}, shell_setup(path)) {}

bool Shell::prompts() {
  const std::string prompt = "[" + std::to_string(commands_typed_ + 1) + "]$ ";
  return session_.wait_for(
      [&](const Screen&) { return session_.raw().find(prompt) != std::string::npos; },
      std::chrono::seconds(10));
}

void Shell::type(const std::string& line) {
  ASSERT_TRUE(prompts()) << session_.raw();
  ++commands_typed_;
  session_.send(line + "\r");
}

bool Shell::shows(const std::string& text, std::chrono::milliseconds timeout) {
  return session_.wait_for(
      [&](const Screen& s) { return s.text().find(text) != std::string::npos; }, timeout);
}

pid_t Shell::program() const {
  const std::string shell = std::to_string(session_.pid());
  std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
  pid_t program = -1;
  children >> program;
  return program;
}

namespace {

// The state letter of process `pid` in /proc/PID/stat; 0 when it is gone.
char state_of(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return 0;
  const std::size_t end_of_name = line.rfind(')');
  return end_of_name != std::string::npos && end_of_name + 2 < line.size() ? line[end_of_name + 2]
                                                                          : 0;
}

// Waits up to ten seconds for `done` to hold.
bool within_ten_seconds(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace

bool stopped(pid_t pid) {
  return within_ten_seconds([pid] { return state_of(pid) == 'T'; });
}

bool ended(pid_t pid) {
  return within_ten_seconds([pid] {
    const char state = state_of(pid);
    return state == 0 || state == 'Z';
  });
}

bool reaped(pid_t pid) {
  return within_ten_seconds([pid] { return state_of(pid) == 0; });
}

}  // namespace hdrvue::testing
