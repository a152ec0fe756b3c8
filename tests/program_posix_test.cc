// The program as a Unix process where Unix alone can show it: files that
// fail on read, output that cannot be written, memory that runs out.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "driver/hdrvue.h"
#include "process_posix.h"
#include "test_support.h"

namespace hdrvue::testing {
namespace {

TEST(Program, APipeThatCannotSeekFails) {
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

std::string unreadable(const std::string& name, const char* reason) {
  return "\n" + upper_cased(name) + " could not be read: " + reason + ".\n";
}

std::string not_found(const std::string& name) {
  return "\n" + upper_cased(name) + " was not found, please check the filename.\n";
}

// What is not a file to report on is refused at once: a FIFO with no
// writer would otherwise hold the open for ever, a terminal wait for keys.
TEST(Program, NamesThatAreNoFile) {
  TempDir dir;
  const std::string fifo = dir.path() + "/nowriter.dbf";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string fifo_index = dir.path() + "/nowriter.ntx";
  ASSERT_EQ(mkfifo(fifo_index.c_str(), 0600), 0);

  const std::string socket_name = dir.path() + "/socket.dbf";
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socket_name.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, socket_name.c_str(), socket_name.size() + 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  const std::string device = dir.path() + "/null.dbf";
  ASSERT_EQ(symlink("/dev/null", device.c_str()), 0);
  const std::string terminal = dir.path() + "/tty.ntx";
  ASSERT_EQ(symlink("/dev/tty", terminal.c_str()), 0);
  struct Case {
    const char* what;
    std::string name;
    std::string out;
  };
  std::vector<Case> cases = {
      {"a FIFO with no writer", fifo, unreadable(fifo, "Illegal seek")},
      {"an index name on a FIFO", fifo_index, unreadable(fifo_index, "Illegal seek")},
      {"a socket", socket_name, unreadable(socket_name, "Illegal seek")},
      {"the null device", device, not_found(device)},
      {"the terminal (none here)", terminal, not_found(terminal)},
      {"a character device by its own name", "/dev/zero", not_found("/dev/zero")},
  };
  // A block device, which is opened, with no unit behind it: open() fails
  // with ENXIO. Major 240 is set aside for local use. Only root can make one.
  const std::string no_unit = dir.path() + "/nounit.dbf";
  if (mknod(no_unit.c_str(), S_IFBLK | 0600, makedev(240, 255)) == 0) {
    cases.push_back({"a block device with no unit", no_unit, not_found(no_unit)});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult run = run_program({c.name});
    EXPECT_EQ(run.signal, 0) << "hung";
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 1);
  }
  close(listener);
}

void allow_three_descriptors() {
  const rlimit limit = {3, 3};
  setrlimit(RLIMIT_NOFILE, &limit);
}

// Root reads every file: the test of a file that may not be read runs as
// nobody.
void drop_root() {
  if (geteuid() != 0) return;
  if (setgid(65534) != 0 || setuid(65534) != 0) _exit(126);
}

// A file that is there but cannot be opened is refused with the reason,
// never as not found, which would send the user looking for it.
TEST(Program, AnErrorMessageSaysWhy) {
  TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  const std::string table = dir.write("orders.dbf", sample_table());
  const std::string locked = dir.write("locked.dbf", sample_table());
  ASSERT_EQ(chmod(locked.c_str(), 0), 0);
  const std::string loop = dir.path() + "/loop.ntx";
  ASSERT_EQ(symlink(loop.c_str(), loop.c_str()), 0);
  const std::string in_a_file = table + "/orders.dbf";
  const std::string too_long = dir.path() + "/" + std::string(300, 'a') + ".dbf";
  // A file whose read fails with an error of its own: without a security
  // module that serves it, /proc/self/attr/current fails with EINVAL.
  const std::string attr_table = dir.path() + "/attr.dbf";
  const std::string attr_index = dir.path() + "/attr.ntx";
  ASSERT_EQ(symlink("/proc/self/attr/current", attr_table.c_str()), 0);
  ASSERT_EQ(symlink("/proc/self/attr/current", attr_index.c_str()), 0);
  const bool attr_fails = [] {
    char byte;
    const int fd = open("/proc/self/attr/current", O_RDONLY);
    const bool invalid = fd >= 0 && read(fd, &byte, 1) < 0 && errno == EINVAL;
    if (fd >= 0) close(fd);
    return invalid;
  }();
  // Run as nobody, the program must stand where nobody can reach it.
  const std::string program = dir.path() + "/hdrvue";
  std::filesystem::copy_file(kProgram, program);
  ASSERT_EQ(chmod(program.c_str(), 0755), 0);
  struct Case {
    const char* what;
    std::string name;
    void (*in_child)();
    std::string out;
  };
  const Case cases[] = {
      {"no permission", locked, drop_root, unreadable(locked, "Permission denied")},
      {"a link to itself", loop, nullptr, unreadable(loop, "Too many levels of symbolic links")},
      {"no descriptor left", table, allow_three_descriptors,
       unreadable(table, "Too many open files")},
      {"a file taken for a folder", in_a_file, nullptr, not_found(in_a_file)},
      {"a name too long", too_long, nullptr, not_found(too_long)},
      {"a table whose read fails with EINVAL", attr_table, nullptr,
       unreadable(attr_table, "Invalid argument")},
      {"an index whose read fails with EINVAL", attr_index, nullptr,
       unreadable(attr_index, "Invalid argument")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if ((c.name == attr_table || c.name == attr_index) && !attr_fails) continue;
    // A dynamically linked program needs a descriptor of its own to load its
    // libraries before it runs at all, and an emulator one to load the program.
    if (c.in_child == allow_three_descriptors &&
        (!kProgramIsStatic || kProgramEmulator[0] != '\0')) {
      continue;
    }
    const RunResult run = run_program_with({c.name}, c.in_child, nullptr, program.c_str());
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 1);
  }
}

// The program only reads: a table and an index that may only be read are
// reported to a user who is not root (root may open anything for writing).
TEST(Program, AFileThatMayOnlyBeReadIsReported) {
  TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  const std::string table = dir.write("orders.dbf", sample_table());
  const std::string index = dir.write("orders.ntx", index_image(1024, 22, "NAME"));
  const std::string program = dir.path() + "/hdrvue";
  std::filesystem::copy_file(kProgram, program);
  ASSERT_EQ(chmod(program.c_str(), 0755), 0);
  for (const std::string& name : {table, index}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(chmod(name.c_str(), 0444), 0);
    const RunResult run = run_program_with({name}, drop_root, nullptr, program.c_str());
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out, "");
  }
  EXPECT_EQ(run_program_with({table}, drop_root, nullptr, program.c_str()).out, kSampleReport);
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

void ignore_sigpipe() { signal(SIGPIPE, SIG_IGN); }

// A reader that quits early (head, grep -q) ends the program as it ends
// cat: by SIGPIPE, with nothing said. Where SIGPIPE was ignored by whoever
// started it, the write error ends it with status 1, still quietly.
TEST(Program, AReaderThatQuitsEndsItQuietly) {
  TempDir dir;
  const std::string path = dir.write("orders.dbf", sample_table());
  struct Case {
    const char* what;
    void (*in_child)();
    int signal;
    int status;
  };
  const Case cases[] = {
      {"SIGPIPE as the system leaves it", nullptr, SIGPIPE, -1},
      {"SIGPIPE ignored", ignore_sigpipe, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    close(pipe_fds[0]);  // nobody will read
    const std::string out = "/proc/self/fd/" + std::to_string(pipe_fds[1]);
    RunResult run = run_program_with({path}, c.in_child, out.c_str());
    close(pipe_fds[1]);
    EXPECT_EQ(run.signal, c.signal);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, c.status);
  }
}

// A FIFO whose writer waits for a reader: looking at the name must not
// let the writer go (and have it meet SIGPIPE), as opening it would.
TEST(Program, AFifoFailsWithoutOpeningIt) {
  TempDir dir;
  const std::string fifo = dir.path() + "/waiting.dbf";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int released[2];
  ASSERT_EQ(pipe(released), 0);
  const pid_t writer = fork();
  if (writer == 0) {
    close(released[0]);
    const int fd = open(fifo.c_str(), O_WRONLY);  // waits for a reader
    if (write(released[1], "r", 1) != 1) _exit(2);
    _exit(fd >= 0 ? 0 : 1);
  }
  close(released[1]);
  const RunResult run = run_program({fifo});
  EXPECT_EQ(run.out, "\n" + upper_cased(fifo) + " could not be read: Illegal seek.\n");
  EXPECT_EQ(run.status, 1);
  pollfd ready = {released[0], POLLIN, 0};
  EXPECT_EQ(poll(&ready, 1, 300), 0) << "the writer was let go";
  // Let the writer go now, and end it.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  int status = 0;
  waitpid(writer, &status, 0);
  close(reader);
  close(released[0]);
}

// The report in the character set of the locale: a terminal of an 8-bit
// set takes 0x80 to 0x9F as controls, so no byte of UTF-8 that the set
// cannot show goes out, whether to a terminal, a file or a pipe.
TEST(Program, TheLocalesCharacterSet) {
  TempDir dir;
  Bytes header = table_header(0x03, 124, 1, 2, 1, 98, 41);
  put_field(header, 1, "STRA\xc3\x9f" "E", 'C', 20, 0);       // STRASSE with a sharp s
  put_field(header, 2, "\xe6\x97\xa5\xe6\x9c\xac", 'C', 20, 0);  // two wide characters
  header.resize(98);
  const std::string table = dir.write("streets.dbf", header);
  const std::string index = dir.write("\xc5\x9b" "2J.ntx", index_image(64, 22, "STREET"));
  const auto field_line = [](const std::string& name, std::size_t columns) {
    return name + std::string(10 - columns, ' ') + "       C         20           0\n";
  };
  const std::string utf8 =
      field_line("STRA\xc3\x9f" "E", 6) + field_line("\xe6\x97\xa5\xe6\x9c\xac", 4);
  const std::string latin1 = field_line("STRA\xdf" "E", 6) + field_line("??", 2);
  const std::string ascii = field_line("STRA?E", 6) + field_line("??", 2);
  const std::string utf8_index = "\xc5\x9b" "2J.NTX";
  const std::string other_index = "?2J.NTX";

  // Names that do not say their character set. With glibc the locales
  // that give one are made here (localedef is in Debian's locales): glibc's
  // de_DE, de_DE@euro and ru_RU as its list of supported locales has them,
  // ja_JP.eucJP, which its alias ja_JP names, and xx_XX, which only the
  // locale made here defines; in a folder of their own, a de_DE made UTF-8,
  // whose glibc answer stands against the list's. Another C library's
  // program (musl takes every name and says UTF-8) must write what glibc's
  // writes for glibc's names, without any locale made.
  enum class Source {
    name,          // the name alone, or nothing installed
    glibc_list,    // glibc's list, and its locale made here for glibc
    made_here,     // the locale made here, which only glibc reads
  };
  const std::string locales = dir.path() + "/locales";
  const std::string utf8_locales = dir.path() + "/utf8-locales";
  bool made = false;
  if (kProgramHasGlibc) {
    made = mkdir(locales.c_str(), 0700) == 0 && mkdir(utf8_locales.c_str(), 0700) == 0;
    for (const char* locale :
         {"de_DE ISO-8859-1 locales/xx_XX", "de_DE ISO-8859-1 locales/de_DE",
          "de_DE@euro ISO-8859-15 locales/de_DE@euro", "ru_RU ISO-8859-5 locales/ru_RU",
          "ja_JP EUC-JP locales/ja_JP.eucJP", "de_DE UTF-8 utf8-locales/de_DE"}) {
      std::istringstream words(locale);
      std::string source, character_set, name;
      words >> source >> character_set >> name;
      made = made && std::system(("localedef -i " + source + " -f " + character_set + " '" +
                                  dir.path() + "/" + name + "' >/dev/null 2>&1")
                                     .c_str()) == 0;
    }
  }
  const struct {
    const char* what;
    std::vector<std::string> environment;
    std::string fields;
    std::string index_name;
    Source source = Source::name;
  } cases[] = {
      {"nothing set", {}, utf8, utf8_index},
      {"C", {"LANG=C"}, utf8, utf8_index},
      {"POSIX", {"LC_ALL=POSIX"}, utf8, utf8_index},
      {"UTF-8", {"LANG=de_DE.UTF-8"}, utf8, utf8_index},
      {"utf8", {"LANG=de_DE.utf8"}, utf8, utf8_index},
      {"ISO-8859-1", {"LANG=de_DE.ISO-8859-1"}, latin1, other_index},
      {"iso88591 with a modifier", {"LANG=de_DE.iso88591@euro"}, latin1, other_index},
      {"latin1 in lower case", {"LC_ALL=fr_FR.latin1"}, latin1, other_index},
      {"KOI8-R", {"LC_CTYPE=ru_RU.KOI8-R"}, ascii, other_index},
      {"EUC-JP", {"LANG=ja_JP.eucJP"}, ascii, other_index},
      {"LC_ALL before LANG", {"LC_ALL=C.UTF-8", "LANG=de_DE.ISO-8859-1"}, utf8, utf8_index},
      {"LC_CTYPE before LANG", {"LC_CTYPE=ru_RU.KOI8-R", "LANG=de_DE.UTF-8"}, ascii, other_index},
      {"LC_ALL before LC_CTYPE", {"LC_ALL=de_DE.ISO-8859-1", "LC_CTYPE=ru_RU.KOI8-R"}, latin1,
       other_index},
      {"an empty LC_ALL is none", {"LC_ALL=", "LANG=ru_RU.KOI8-R"}, ascii, other_index},
      {"an empty LC_CTYPE is none", {"LC_CTYPE=", "LANG=de_DE.ISO-8859-1"}, latin1, other_index},
      {"a name without a character set, not installed", {"LANG=xx_YY"}, utf8, utf8_index},
      {"a name without a character set, installed as ISO-8859-1",
       {"LANG=xx_XX", "LOCPATH=" + locales}, latin1, other_index, Source::made_here},
      {"glibc's de_DE, ISO-8859-1", {"LANG=de_DE", "LOCPATH=" + locales}, latin1, other_index,
       Source::glibc_list},
      {"glibc's de_DE@euro, ISO-8859-15", {"LC_ALL=de_DE@euro", "LOCPATH=" + locales}, ascii,
       other_index, Source::glibc_list},
      {"glibc's ru_RU, ISO-8859-5", {"LC_CTYPE=ru_RU", "LOCPATH=" + locales}, ascii, other_index,
       Source::glibc_list},
      {"glibc's alias ja_JP, EUC-JP", {"LANG=ja_JP", "LOCPATH=" + locales}, ascii, other_index,
       Source::glibc_list},
      {"glibc's alias german, in any case", {"LANG=GERMAN", "LOCPATH=" + locales}, latin1,
       other_index, Source::glibc_list},
      {"glibc's de_DE in another case is none", {"LANG=DE_de", "LOCPATH=" + locales}, utf8,
       utf8_index, Source::glibc_list},
      {"glibc's de_DE made UTF-8", {"LANG=de_DE", "LOCPATH=" + utf8_locales}, utf8, utf8_index,
       Source::made_here},
  };
  // An emulated glibc program of another byte order cannot read the host's
  // locale files.
  const bool glibc_reads_them = kProgramHasGlibc && made && kProgramEmulator[0] == '\0';
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if ((c.source == Source::made_here && !glibc_reads_them) ||
        (c.source == Source::glibc_list && kProgramHasGlibc && !glibc_reads_them)) {
      continue;
    }
    const RunResult table_run = run_program_in({table}, c.environment);
    EXPECT_NE(table_run.out.find(c.fields), std::string::npos) << table_run.out;
    EXPECT_EQ(table_run.status, 0);
    const RunResult index_run = run_program_in({index}, c.environment);
    EXPECT_NE(index_run.out.find("Filename : " + upper_cased(dir.path()) + "/" + c.index_name),
              std::string::npos)
        << index_run.out;
    const RunResult not_found = run_program_in({index + ".dbf"}, c.environment);
    EXPECT_NE(not_found.out.find("/" + c.index_name + ".DBF was not found"), std::string::npos)
        << not_found.out;
    if (c.fields != utf8) {
      for (const std::string* out : {&table_run.out, &index_run.out, &not_found.out}) {
        for (const char byte : *out) {
          const auto value = static_cast<unsigned char>(byte);
          EXPECT_FALSE(value >= 0x80 && value <= 0x9F) << "a C1 control went out";
        }
      }
    }
  }
}

// In an 8-bit locale each text is made in memory and converted before it is
// written: a text of any length comes out whole, those about the size made
// on the stack among them.
TEST(Program, LongTextsInAnEightBitLocale) {
  TempDir dir;
  const std::string folder = dir.path() + "/";
  const std::string tail = " was not found, please check the filename.\n";
  for (const std::size_t length : {511u, 512u, 513u, 4097u, 5000u}) {
    SCOPED_TRACE(length);
    const std::size_t name_length = length - 1 - tail.size() - folder.size();
    const std::string name = folder + std::string(name_length - 4, 'n') + ".dbf";
    const std::string expected = "\n" + upper_cased(name) + tail;
    ASSERT_EQ(expected.size(), length);
    const RunResult run = run_program_in({name}, {"LC_ALL=de_DE.ISO-8859-1"});
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.status, 1);
  }
}

// A memory that fails the request numbered `failing_request` (from 1), or
// every request when it is 0, and meets the others from the system's.
int failing_request = 0;
int requests_made = 0;
void* failing_memory(std::size_t bytes) {
  ++requests_made;
  if (failing_request == 0 || requests_made == failing_request) return nullptr;
  return kSystemMemory.request(bytes);
}
void release_memory(void* block, std::size_t bytes) {
  if (block != nullptr) kSystemMemory.release(block, bytes);
}
const MemorySource kFailingMemory = {failing_memory, release_memory};

// The run with `failing` as failing_request, in a child without a terminal:
// standard output a pipe, or `output` where that is not -1, and standard
// error a pipe.
RunResult run_with_failing_memory(const std::string& table, int failing, int output = -1) {
  int out[2];
  int err[2];
  if (pipe(out) != 0) return {};
  if (pipe(err) != 0) return {};
  const pid_t child = fork();
  if (child == 0) {
    setsid();
    dup2(output >= 0 ? output : out[1], 1);
    dup2(err[1], 2);
    close(out[0]);
    close(err[0]);
    failing_request = failing;
    requests_made = 0;
    char program[] = "hdrvue";
    std::string name = table;
    char* argv[] = {program, name.data(), nullptr};
    run_hdrvue(2, argv, kFailingMemory);
  }
  close(out[1]);
  close(err[1]);
  RunResult run;
  char buffer[512];
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) run.out.append(buffer, n);
  for (ssize_t n; (n = read(err[0], buffer, sizeof buffer)) > 0;) run.err.append(buffer, n);
  close(out[0]);
  close(err[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  return run;
}

// Whichever block the program cannot have, alone or with all the others,
// the run ends with the memory error message and nothing else, before
// anything is read into a block that is not there. Every request the run
// makes is failed in turn, until a run needs no more than it was given.
TEST(Program, NotEnoughMemory) {
  TempDir dir;
  const std::string table = dir.write("orders.dbf", sample_table());
  const std::string message =
      "\nNot enough memory to run this application.  Please\n"
      "remove all memory resident software before trying again.\n";
  int failing = 0;
  for (;; ++failing) {
    SCOPED_TRACE(failing == 0 ? std::string("every request")
                              : "request " + std::to_string(failing) + " alone");
    ASSERT_LT(failing, 20) << "the run never got by without a failed request";
    const RunResult run = run_with_failing_memory(table, failing);
    ASSERT_EQ(run.signal, 0);
    if (failing > 0 && run.status == 0) {
      EXPECT_EQ(run.out, kSampleReport);  // every request was met
      break;
    }
    EXPECT_EQ(run.out, message);
    EXPECT_EQ(run.status, 1);
  }
  // The three work blocks and the name copy at least.
  EXPECT_GE(failing, 5);
}

// Where standard_streams_onto() points the child's standard output and
// standard error before the program starts: each a file opened with the
// flags given, standard error also where standard output goes (`2>&1`), or
// left as it was (an empty name). With `as_nobody` the files are opened
// with root's rights, as a shell opens them for a command that sudo then
// runs as another user.
struct Streams {
  std::string output;
  int output_flags = 0;
  std::string errors;
  int errors_flags = 0;
  bool errors_as_output = false;
  bool as_nobody = false;
};
Streams streams;

Streams output_onto(const std::string& path, int flags) {
  Streams onto;
  onto.output = path;
  onto.output_flags = flags;
  return onto;
}

Streams with_errors_as_output(Streams onto) {
  onto.errors_as_output = true;
  return onto;
}

Streams with_errors_appended_to(Streams onto, const std::string& path) {
  onto.errors = path;
  onto.errors_flags = O_WRONLY | O_APPEND;
  return onto;
}

Streams as_nobody(Streams onto) {
  onto.as_nobody = true;
  return onto;
}

void standard_streams_onto() {
  const int out = open(streams.output.c_str(), streams.output_flags);
  if (out < 0 || dup2(out, STDOUT_FILENO) < 0) _exit(126);
  close(out);
  if (streams.errors_as_output) {
    if (dup2(STDOUT_FILENO, STDERR_FILENO) < 0) _exit(126);
  } else if (!streams.errors.empty()) {
    const int err = open(streams.errors.c_str(), streams.errors_flags);
    if (err < 0 || dup2(err, STDERR_FILENO) < 0) _exit(126);
    close(err);
  }
  if (streams.as_nobody) drop_root();
}

// Standard output or standard error opened onto the table itself, as
// `>> t.dbf`, `1<> t.dbf`, `2>&1`, `2>> t.dbf` or a second name of the same
// file give them: the report or a message would overwrite or lengthen the
// table, so nothing is written there and the table stays as it was. The
// message goes to standard error where that is not the table; the status
// is 1 either way. So also for a table that cannot be read, whose message
// would otherwise have gone to standard output.
TEST(Program, OutputOntoTheTableItselfFails) {
  TempDir dir;
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  const std::string table = dir.write("orders.dbf", sample_table());
  const std::string index = dir.write("orders.ntx", index_image(1024, 22, "NAME"));
  const std::string link = dir.path() + "/other.dbf";
  ASSERT_EQ(::link(table.c_str(), link.c_str()), 0);
  const std::string write_only = dir.write("locked.dbf", sample_table());
  ASSERT_EQ(chmod(write_only.c_str(), 0222), 0);
  // Run as nobody, the program must stand where nobody can reach it.
  const std::string program = dir.path() + "/hdrvue";
  std::filesystem::copy_file(kProgram, program);
  ASSERT_EQ(chmod(program.c_str(), 0755), 0);
  const auto message = [](const std::string& name) {
    return "hdrvue: " + upper_cased(name) + ": input file is output file\n";
  };
  constexpr int append = O_WRONLY | O_APPEND;
  const struct {
    const char* what;
    std::string name;
    Streams streams;
    std::string table;  // the file that must stay as it was
    std::string err;
  } cases[] = {
      {"appended to (>>)", table, output_onto(table, append), table, message(table)},
      {"opened for reading and writing (1<>)", table, output_onto(table, O_RDWR), table,
       message(table)},
      {"written over from the start", table, output_onto(table, O_WRONLY), table, message(table)},
      {"a second name of the table", link, output_onto(table, append), table, message(link)},
      {"an index", index, output_onto(index, O_RDWR), index, message(index)},
      {"1<> and 2>&1", table, with_errors_as_output(output_onto(table, O_RDWR)), table, ""},
      {">> and 2>&1", table, with_errors_as_output(output_onto(table, append)), table, ""},
      {"standard error appended to (2>>), standard output a full disk", table,
       with_errors_appended_to(output_onto("/dev/full", O_WRONLY), table), table, ""},
      {"standard error appended to a second name, standard output a full disk", link,
       with_errors_appended_to(output_onto("/dev/full", O_WRONLY), table), table, ""},
      {"a table that may not be read, >>", write_only, as_nobody(output_onto(write_only, append)),
       write_only, message(write_only)},
      {"a table that may not be read, >> and 2>&1", write_only,
       as_nobody(with_errors_as_output(output_onto(write_only, append))), write_only, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto size_before = std::filesystem::file_size(c.table);
    const std::string before = contents_of(c.table);
    streams = c.streams;
    const RunResult run =
        run_program_with({c.name}, standard_streams_onto, nullptr, program.c_str());
    EXPECT_EQ(std::filesystem::file_size(c.table), size_before);
    EXPECT_EQ(contents_of(c.table), before);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.status, 1);
  }
}

// Memory that runs out with standard output onto the table: the memory
// message would go there, so the run ends with the one about the table,
// on standard error. Without memory for the name it leaves the name out.
TEST(Program, NotEnoughMemoryWithOutputOntoTheTable) {
  TempDir dir;
  const std::string table = dir.write("orders.dbf", sample_table());
  const struct {
    const char* what;
    int failing;
    std::string err;
  } cases[] = {
      {"every request", 0, "hdrvue: input file is output file\n"},
      {"the header block alone", 1,
       "hdrvue: " + upper_cased(table) + ": input file is output file\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = contents_of(table);
    const int out = open(table.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(out, 0);
    const RunResult run = run_with_failing_memory(table, c.failing, out);
    close(out);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(contents_of(table), before);
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.status, 1);
  }
}

}  // namespace
}  // namespace hdrvue::testing
