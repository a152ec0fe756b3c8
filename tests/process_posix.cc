// The program as a process on Unix: fork, exec, pipes.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "process_posix.h"
#include "test_support.h"

namespace hdrvue::testing {

UnreadableFile::UnreadableFile(const TempDir& dir, const std::string& name)
    : path_(dir.path() + "/" + name) {
  // Opening /proc/self/mem works, but a read at its start fails, as no memory is mapped at address
  // zero. "self" is resolved by the process that opens the link, so it serves the started program
  // as well as the test.
  if (symlink("/proc/self/mem", path_.c_str()) != 0) std::abort();
}

UnreadableFile::~UnreadableFile() = default;

const char* UnreadableFile::reason() const { return "Input/output error"; }

namespace {

// Appends what `fd` has to `into`; false at end of file.
bool drain(int fd, std::string& into) {
  // Reads once, at most 4096 bytes; the caller polls again for the rest. A failed read returns
  // false like the end of file.
  char buffer[4096];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  if (n > 0) into.append(buffer, static_cast<std::size_t>(n));
  return n > 0;
}

}  // namespace

std::vector<std::string> program_command(const std::vector<std::string>& arguments,
                                         const char* binary) {
  std::vector<std::string> command;
  if (kProgramEmulator[0] != '\0') command.push_back(kProgramEmulator);
  command.push_back(binary);
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

RunResult run_program(const std::vector<std::string>& arguments, const char* stdout_path) {
  return run_program_with(arguments, nullptr, stdout_path);
}

namespace {

// The environment that run_program_in() gives the child.
const std::vector<std::string>* child_environment = nullptr;

// Runs in the forked child, so the test's own environment is untouched. The variables are removed
// first, so that settings for the same names survive. Each setting needs an '='; the first one
// splits it, so a value may contain more.
void set_child_environment() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG", "LOCPATH"}) unsetenv(name);
  for (const std::string& setting : *child_environment) {
    const std::size_t equals = setting.find('=');
    setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
  }
}

}  // namespace

RunResult run_program_in(const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment) {
  // `in_child` is a plain function pointer and can't carry data, so the list reaches it through
  // this variable, which the fork copies. Two calls must not overlap.
  child_environment = &environment;
  RunResult result = run_program_with(arguments, set_child_environment);
  child_environment = nullptr;
  return result;
}

RunResult run_program_with(const std::vector<std::string>& arguments, void (*in_child)(),
                           const char* stdout_path, const char* binary) {
  if (binary == nullptr) binary = kProgram;
  int out_pipe[2];
  int err_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) std::abort();
  const pid_t child = fork();
  if (child == 0) {
    setsid();  // no controlling terminal
    const int null_in = open("/dev/null", O_RDONLY);
    dup2(null_in, 0);
    if (stdout_path != nullptr) {
      // The file must already exist: it is neither created nor emptied here. `result.out` then
      // stays empty.
      const int out = open(stdout_path, O_WRONLY);
      dup2(out, 1);
    } else {
      dup2(out_pipe[1], 1);
    }
    dup2(err_pipe[1], 2);
    close(out_pipe[0]);
    close(err_pipe[0]);
    // Called once the descriptors are in place, so that a limit it sets can't make the steps above
    // fail.
    if (in_child != nullptr) in_child();
    std::vector<std::string> command = program_command(arguments, binary);
    std::vector<char*> argv;
    for (std::string& word : command) argv.push_back(word.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // Reached only when execv() fails. _exit() skips the exit handlers and stdio buffers copied
    // from the test process.
    _exit(127);
  }
  // The parent must give up its write ends, or the pipes would never report their end and the loop
  // would last until the deadline.
  close(out_pipe[1]);
  close(err_pipe[1]);
  RunResult result;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_fds = 2;
  while (open_fds > 0 && std::chrono::steady_clock::now() < deadline) {
    // Both pipes are watched together, so the child can't block on a full one while the other is
    // read. The 100 ms limit lets the deadline be checked even when the child is silent.
    if (poll(fds, 2, 100) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd >= 0 && fds[i].revents != 0 && !drain(fds[i].fd, *sinks[i])) {
        close(fds[i].fd);
        // poll() ignores entries with a negative descriptor, so the other pipe can go on alone.
        fds[i].fd = -1;
        --open_fds;
      }
    }
  }
  if (open_fds > 0) kill(child, SIGKILL);  // hung: the test sees the signal
  for (pollfd& p : fds) {
    if (p.fd >= 0) close(p.fd);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  // Nothing is converted on Unix, so both fields are equal; the Windows runner takes carriage
  // returns out of `out`.
  result.raw_out = result.out;
  return result;
}

}  // namespace hdrvue::testing
