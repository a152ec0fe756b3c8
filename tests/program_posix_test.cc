// The program as a Unix process where Unix alone can show it: files that
// fail on read, output that cannot be written, memory that runs out.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "driver/hdrvue.h"
#include "test_support.h"

namespace hdrvue::testing {
namespace {

TEST(Program, APipeThatCannotSeekIsRefused) {
  TempDir dir;
  // A pipe behind the name opens but refuses to seek. Holding it open for
  // writing here lets the program's open return at once.
  const std::string fifo = dir.path() + "/pipe.dbf";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int writer = open(fifo.c_str(), O_RDWR);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(write(writer, "\x03", 1), 1);
  const RunResult run = run_program({fifo});
  close(writer);
  EXPECT_EQ(run.out, "\n" + upper_cased(fifo) + " could not be read: Illegal seek.\n");
  EXPECT_EQ(run.status, 1);
}

TEST(Program, OutputThatCannotBeWrittenIsAFailure) {
  TempDir dir;
  const std::string path = dir.write("orders.dbf", sample_table());
  RunResult full = run_program({path}, "/dev/full");
  EXPECT_EQ(full.err, "hdrvue: standard output: No space left on device\n");
  EXPECT_EQ(full.status, 1);

  RunResult usage = run_program({}, "/dev/full");
  EXPECT_EQ(usage.err, "hdrvue: standard output: No space left on device\n");
  EXPECT_EQ(usage.status, 1);
}

TEST(Program, ClosedPipeIsAFailure) {
  TempDir dir;
  const std::string path = dir.write("orders.dbf", sample_table());
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  close(pipe_fds[0]);  // nobody will read
  const std::string out = "/proc/self/fd/" + std::to_string(pipe_fds[1]);
  RunResult run = run_program({path}, out.c_str());
  close(pipe_fds[1]);
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.err, "hdrvue: standard output: Broken pipe\n");
  EXPECT_EQ(run.status, 1);
}

void* no_memory(std::size_t) { return nullptr; }
void release_nothing(void*, std::size_t) {}
const MemorySource kNoMemory = {no_memory, release_nothing};

TEST(Program, MemoryRefusal) {
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  const pid_t child = fork();
  if (child == 0) {
    setsid();
    dup2(out[1], 1);
    close(out[0]);
    char program[] = "hdrvue";
    char name[] = "orders.dbf";
    char* argv[] = {program, name, nullptr};
    run_hdrvue(2, argv, kNoMemory);
  }
  close(out[1]);
  std::string text;
  char buffer[512];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  close(out[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(text,
            "\nNot enough memory to run this application.  Please\n"
            "remove all memory resident software before trying again.\n");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

}  // namespace
}  // namespace hdrvue::testing
