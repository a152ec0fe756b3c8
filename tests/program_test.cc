// The whole program as a process without a controlling terminal: exact
// standard output, standard error and exit status.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/hdrvue.h"
#include "test_support.h"

namespace hdrvue::testing {
namespace {

const char kUsage[] =
    "\nUsage - C:\\>\x1b[1mHDRVUE\x1b[0m [d:\\][path\\]\x1b[1mfilename.ext\x1b[0m\n"
    "\nThis program will detect, by file extension, the type of"
    "\nfile you are requesting information about.  If it detects"
    "\na file extension of DBF, it will display data about the"
    "\ndatabase.  If it detects NDX, NTX or IDX it will display"
    "\ninformation about the index file.";

const char kNotATable[] = "\nNot a dBase III, Clipper or FoxBase+ compatible file.\n";

std::string not_found(const std::string& upper_name) {
  return "\n" + upper_name + " was not found, please check the filename.\n";
}

TEST(Program, TableReportAndRoutingByName) {
  TempDir dir;
  struct Case {
    const char* what;
    std::string name;
    Bytes bytes;
    std::string out;
  };
  const Case cases[] = {
      {"lower-case name", "orders.dbf", sample_table(), kSampleReport},
      {"DBF anywhere in the name", "dbfidx.txt", sample_table(), kSampleReport},
      {"DBF before an index tag", "dbfdata.ntx", sample_table(), kSampleReport},
      {"no tag: no report", "readme.txt", sample_table(), ""},
      {"index tag", "names.idx", index_image(64, 16, "last"),
       "\n\n        Filename : {DIR}/NAMES.IDX\n            Type : Fox\nIndex Expression : LAST\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.write(c.name, c.bytes);
    RunResult run = run_program({path});
    // The index report shows the whole name upper-cased, directories included.
    std::string expected = c.out;
    if (const std::size_t at = expected.find("{DIR}"); at != std::string::npos) {
      std::string upper = dir.path();
      for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      expected.replace(at, 5, upper);
    }
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
  }
}

TEST(Program, DirectoriesWithTheTagInTheirNameRouteTheFile) {
  TempDir dir;
  ASSERT_EQ(mkdir((dir.path() + "/dbfdata").c_str(), 0700), 0);
  const std::string path = dir.write("dbfdata/orders.ntx", sample_table());
  EXPECT_EQ(run_program({path}).out, kSampleReport);
}

TEST(Program, Refusals) {
  TempDir dir;
  Bytes not_table = sample_table();
  not_table[0] = 0x30;
  const std::string foxpro = dir.write("visual.dbf", not_table);
  const std::string empty = dir.write("empty.dbf", {});
  ASSERT_EQ(mkdir((dir.path() + "/folder.dbf").c_str(), 0700), 0);
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string out;
  };
  const Case cases[] = {
      {"no argument", {}, kUsage},
      {"missing file", {"abc.ntx"}, not_found("ABC.NTX")},
      {"missing file, escapes in the name", {"\x1b]0;x\x07.dbf"}, not_found("?]0;X?.DBF")},
      {"a directory", {dir.path() + "/folder.dbf"}, ""},
      {"wrong signature", {foxpro}, kNotATable},
      {"empty file", {empty}, kNotATable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunResult run = run_program(c.arguments);
    if (std::string(c.what) == "a directory") {
      EXPECT_NE(run.out.find(" was not found, please check the filename.\n"), std::string::npos)
          << run.out;
    } else {
      EXPECT_EQ(run.out, c.out);
    }
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 1);
  }
}

std::string upper(std::string text) {
  for (char& ch : text) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return text;
}

TEST(Program, AFileThatCannotBeReadIsRefused) {
  TempDir dir;
  // Every read of the first page of /proc/self/mem fails with EIO.
  for (const char* name : {"mem.dbf", "mem.ntx", "mem.idx"}) {
    SCOPED_TRACE(name);
    const std::string path = dir.path() + "/" + name;
    ASSERT_EQ(symlink("/proc/self/mem", path.c_str()), 0);
    const RunResult run = run_program({path});
    EXPECT_EQ(run.out, "\n" + upper(path) + " could not be read: Input/output error.\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 1);
  }

  // A pipe behind the name opens but refuses to seek. Holding it open for
  // writing here lets the program's open return at once.
  const std::string fifo = dir.path() + "/pipe.dbf";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int writer = open(fifo.c_str(), O_RDWR);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(write(writer, "\x03", 1), 1);
  const RunResult run = run_program({fifo});
  close(writer);
  EXPECT_EQ(run.out, "\n" + upper(fifo) + " could not be read: Illegal seek.\n");
  EXPECT_EQ(run.status, 1);
}

TEST(Program, FurtherArgumentsChangeNothing) {
  TempDir dir;
  const std::string path = dir.write("orders.dbf", sample_table());
  RunResult run = run_program({path, "other.ntx", "--help"});
  EXPECT_EQ(run.out, kSampleReport);
  EXPECT_EQ(run.status, 0);
}

TEST(Program, LongNamesAreNotCut) {
  // Two files that share their first 79 characters: the one named is opened.
  TempDir dir;
  const std::string stem = dir.path() + "/" + std::string(100, 'a');
  ASSERT_EQ(mkdir(stem.c_str(), 0700), 0);
  Bytes other = sample_table();
  other[0] = 0x30;
  dir.write(std::string(100, 'a') + "/x.dbf", other);
  const std::string path = dir.write(std::string(100, 'a') + "/orders.dbf", sample_table());
  ASSERT_GT(path.size(), 79u);
  EXPECT_EQ(run_program({path}).out, kSampleReport);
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

// The README shows real runs on the shipped samples; keep it so.
TEST(Program, ReadmeExamplesAreRealRuns) {
  const std::string top = std::string(HDRVUE_SAMPLES) + "/..";
  std::ifstream readme(top + "/README.md");
  ASSERT_TRUE(readme.good());
  std::stringstream text;
  text << readme.rdbuf();
  std::vector<std::string> examples;
  const std::string open = "```text\n";
  for (std::size_t at = text.str().find(open); at != std::string::npos;
       at = text.str().find(open, at)) {
    at += open.size();
    const std::size_t end = text.str().find("```", at);
    examples.push_back(text.str().substr(at, end - at));
  }
  ASSERT_EQ(examples.size(), 2u);
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(top.c_str()), 0);
  const RunResult table = run_program({"samples/orders.dbf"});
  const RunResult index = run_program({"samples/orders.ntx"});
  ASSERT_EQ(chdir(cwd), 0);
  EXPECT_EQ(table.out, examples[0]);
  EXPECT_EQ(index.out, examples[1]);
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
