#include "test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "capture_output.h"
#include "index/index_report.h"
#include "table/table_header.h"
#include "table/table_report.h"

namespace hdrvue::testing {

Bytes table_header(std::uint8_t signature, std::uint8_t year, std::uint8_t month,
                   std::uint8_t day, std::uint32_t records, std::uint16_t header_length,
                   std::uint16_t record_length) {
  Bytes header(header_length < 12 ? 12 : header_length, 0);
  header[0] = signature;
  header[1] = year;
  header[2] = month;
  header[3] = day;
  for (int i = 0; i < 4; ++i) header[4 + i] = static_cast<std::uint8_t>(records >> (8 * i));
  header[8] = static_cast<std::uint8_t>(header_length);
  header[9] = static_cast<std::uint8_t>(header_length >> 8);
  header[10] = static_cast<std::uint8_t>(record_length);
  header[11] = static_cast<std::uint8_t>(record_length >> 8);
  return header;
}

void put_field(Bytes& header, unsigned k, const std::string& name, std::uint8_t type,
               std::uint8_t length, std::uint8_t decimals) {
  const std::size_t at = 32 * k;
  if (header.size() < at + 32) header.resize(at + 32, 0);
  for (std::size_t i = 0; i < 11; ++i) {
    header[at + i] = i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0;
  }
  header[at + 11] = type;
  header[at + 16] = length;
  header[at + 17] = decimals;
}

Bytes sample_table() {
  Bytes header = table_header(0x03, 89, 3, 7, 1234, 98, 31);
  put_field(header, 1, "NAME", 'C', 20, 0);
  put_field(header, 2, "AMOUNT", 'N', 10, 2);
  header.resize(98);
  return header;
}

const char kSampleReport[] =
    "\nDate of last update : March 7, 1989"
    "\nNumber of records   : 1234"
    "\nHeader length       : 98 bytes."
    "\nRecord length       : 31 bytes."
    "\nNumber of fields    : 2\n\n"
    "Field Name   Field Type  Length      Decimals\n"
    "---------------------------------------------\n"
    "NAME             C         20           0\n"
    "AMOUNT           N         10           2\n"
    "\nDialect             : dBase III\n";

Bytes index_image(std::size_t size, long offset, const std::string& expression,
                  std::uint8_t fill) {
  Bytes image(size, fill);
  for (std::size_t i = 0; i < expression.size(); ++i) {
    const std::size_t at = static_cast<std::size_t>(offset) + i;
    if (at >= image.size()) image.resize(at + 1, fill);
    image[at] = static_cast<std::uint8_t>(expression[i]);
  }
  return image;
}

FILE* stream_of(const Bytes& bytes) {
  FILE* stream = std::tmpfile();
  if (stream == nullptr) std::abort();
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), stream);
  std::rewind(stream);
  return stream;
}

std::string table_report_of(const Bytes& bytes, bool* accepted) {
  FILE* table = stream_of(bytes);
  WorkBuffers buffers = request_work_buffers(kSystemMemory);
  int read_error = 0;
  bool ok = false;
  std::string text = capture_output([&] {
    ok = print_table_report(table, buffers, read_error) == TableOutcome::printed;
  });
  if (!ok) release_work_buffers(buffers);
  std::fclose(table);
  if (accepted != nullptr) *accepted = ok;
  return text;
}

std::string index_report_of(const Bytes& bytes, const std::string& name) {
  FILE* index = stream_of(bytes);
  std::vector<char> name_copy(name.begin(), name.end());
  name_copy.push_back('\0');
  std::string text = capture_output([&] { print_index_report(index, name_copy.data()); });
  std::fclose(index);
  return text;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "hdrvue-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::write(const std::string& name, const Bytes& bytes) const {
  const std::string file = path_ + "/" + name;
  FILE* out = std::fopen(file.c_str(), "wb");
  if (out == nullptr) std::abort();
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fclose(out);
  return file;
}

namespace {

// Appends what `fd` has to `into`; false at end of file.
bool drain(int fd, std::string& into) {
  char buffer[4096];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  if (n > 0) into.append(buffer, static_cast<std::size_t>(n));
  return n > 0;
}

}  // namespace

RunResult run_program(const std::vector<std::string>& arguments, const char* stdout_path) {
  int out_pipe[2];
  int err_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) std::abort();
  const pid_t child = fork();
  if (child == 0) {
    setsid();  // no controlling terminal
    const int null_in = open("/dev/null", O_RDONLY);
    dup2(null_in, 0);
    if (stdout_path != nullptr) {
      const int out = open(stdout_path, O_WRONLY);
      dup2(out, 1);
    } else {
      dup2(out_pipe[1], 1);
    }
    dup2(err_pipe[1], 2);
    close(out_pipe[0]);
    close(err_pipe[0]);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(HDRVUE_BINARY));
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(HDRVUE_BINARY, argv.data());
    _exit(127);
  }
  close(out_pipe[1]);
  close(err_pipe[1]);
  RunResult result;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_fds = 2;
  while (open_fds > 0 && std::chrono::steady_clock::now() < deadline) {
    if (poll(fds, 2, 100) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd >= 0 && fds[i].revents != 0 && !drain(fds[i].fd, *sinks[i])) {
        close(fds[i].fd);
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
  return result;
}

}  // namespace hdrvue::testing
