// The program as a Windows process: line ends in a redirected file, names
// in any script, and names typed the Windows way.
#include <io.h>
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "console/text/wide_text_win32.h"
#include "driver/hdrvue.h"
#include "process_win32.h"
#include "test_support.h"

namespace hdrvue::testing {
namespace {

std::string with_crlf(const std::string& text) {
  std::string out;
  for (const char ch : text) {
    if (ch == '\n') out += '\r';
    out += ch;
  }
  return out;
}

TEST(WindowsProgram, RedirectedReportHasWindowsLineEnds) {
  TempDir dir;
  const std::string table = dir.write("orders.dbf", sample_table());
  const std::string report = dir.path() + "\\report.txt";
  const RunResult run = run_program({table}, report.c_str());
  EXPECT_EQ(run.status, 0);
  std::ifstream file(report, std::ios::binary);
  std::stringstream contents;
  contents << file.rdbuf();
  EXPECT_EQ(contents.str(), with_crlf(kSampleReport));

  const RunResult piped = run_program({table});
  EXPECT_EQ(piped.raw_out, with_crlf(kSampleReport));
}

TEST(WindowsProgram, NamesInAnyScript) {
  TempDir dir;
  struct Case {
    const char* what;
    std::string name;
  };
  const Case cases[] = {
      {"French", "donn\xc3\xa9" "es.ntx"},
      {"Cyrillic", "\xd0\xb7\xd0\xb0\xd0\xba\xd0\xb0\xd0\xb7.ntx"},
      {"Chinese", "\xe8\xae\xa2\xe5\x8d\x95.ntx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::filesystem::path path =
        std::filesystem::u8path(dir.path()) / std::filesystem::u8path(c.name);
    std::ofstream(path, std::ios::binary) << std::string(22, '\0') << "KEY" << std::string(8, '\0');
    const std::string name = dir.path() + "\\" + c.name;
    const RunResult run = run_program({name});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "\n\n        Filename : " + upper_cased(name) +
                           "\n            Type : Clip\nIndex Expression : KEY\n\n");

    // Not found: the name comes back as it was typed, in UTF-8.
    const std::string missing = dir.path() + "\\x" + c.name;
    const RunResult refused = run_program({missing});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "\n" + upper_cased(missing) + " was not found, please check the filename.\n");
  }
}

TEST(WindowsProgram, NamesTypedTheWindowsWay) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() + "/data/old");
  dir.write("data/ORDERS.DBF", sample_table());
  dir.write("data/old/names.ntx", Bytes(22, 0));
  const std::filesystem::path cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.path() + "/data/old");
  const std::string absolute = std::filesystem::path(dir.path() + "\\data\\ORDERS.DBF").string();
  struct Case {
    const char* what;
    std::string name;
    bool table;
  };
  const Case cases[] = {
      {"drive and backslashes", absolute, true},
      {"lower case", "..\\orders.dbf", true},
      {"forward slashes", "../ORDERS.DBF", true},
      {"parent directory", "..\\old\\names.ntx", false},
      {"the long-path prefix", "\\\\?\\" + absolute, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RunResult run = run_program({c.name});
    EXPECT_EQ(run.status, 0);
    if (c.table) {
      EXPECT_EQ(run.out, kSampleReport);
    } else {
      EXPECT_EQ(run.out, "\n\n        Filename : " + upper_cased(c.name) +
                             "\n            Type : Unk\nIndex Expression : \n\n");
    }
  }
  std::filesystem::current_path(cwd);
}

std::string not_found(const std::string& name) {
  return "\n" + upper_cased(name) + " was not found, please check the filename.\n";
}

// The DOS device names name a device in every folder, with any extension
// and in any case: nothing to report on, and a read there (a serial port,
// the console) could wait for ever. The console's own names get the same
// answer, here where the program has no console, as in one.
TEST(WindowsProgram, DeviceNamesAreNoFiles) {
  TempDir dir;
  const std::string in_a_folder = dir.path() + "\\lpt9.idx";
  for (const std::string& name :
       {std::string("NUL.NTX"), std::string("nul.dbf"), std::string("NUL"), std::string("CON.DBF"),
        std::string("COM1.DBF"), std::string("aux.ntx"), std::string("Prn.ndx"),
        std::string("NUL .DBF"), std::string("com9.tar.dbf"), in_a_folder, std::string("CONIN$"),
        std::string("conout$"), std::string("\\\\.\\CONIN$"), std::string("CONIN$.DBF")}) {
    SCOPED_TRACE(name);
    const RunResult run = run_program({name});
    EXPECT_EQ(run.out, not_found(name));
    EXPECT_EQ(run.status, 1);
  }
  // Names that only begin like one are files like any other.
  for (const std::string& name : {std::string("CONFIG.DBF"), std::string("COM10.DBF"),
                                  std::string("NULL.DBF"), std::string("LPT0.DBF")}) {
    SCOPED_TRACE(name);
    const std::string path = dir.write(name, sample_table());
    const RunResult run = run_program({path});
    EXPECT_EQ(run.out, kSampleReport);
    EXPECT_EQ(run.status, 0);
  }
}

// The system's text for `error` as FormatMessageW gives it, up to its first
// line end, without the period that ends it.
std::string system_text(DWORD error) {
  wchar_t text[512];
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, error, 0, text, 512, nullptr);
  std::wstring words(text, length);
  words.erase(std::min(words.find(L'\r'), words.size()));
  while (!words.empty() && (words.back() == L' ' || words.back() == L'.')) words.pop_back();
  return narrow(words.c_str());
}

// A table held open by the business program that owns it is there: the
// error message says why it cannot be read in the system's own words ("being used
// by another process" on Windows, "Sharing violation" under Wine), not as
// the permissions the C library would blame.
TEST(WindowsProgram, AFileHeldOpenExclusivelyFailsWithTheReason) {
  TempDir dir;
  const std::string path = dir.write("orders.dbf", sample_table());
  HANDLE held = CreateFileW(std::filesystem::u8path(path).wstring().c_str(),
                            GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const RunResult run = run_program({path});
  CloseHandle(held);
  const std::string words = system_text(ERROR_SHARING_VIOLATION);
  ASSERT_FALSE(words.empty());
  EXPECT_EQ(run.out, "\n" + upper_cased(path) + " could not be read: " + words + ".\n");
  EXPECT_THAT(run.out, ::testing::Not(::testing::HasSubstr(std::strerror(EACCES))));
  EXPECT_EQ(run.status, 1);
}

// A table of `fields` fields, whose report is about 46 bytes a field.
Bytes table_of_fields(unsigned fields) {
  const auto header_length = static_cast<std::uint16_t>(32 * (fields + 1) + 1);
  Bytes header =
      table_header(0x03, 89, 3, 7, 1, header_length, static_cast<std::uint16_t>(fields + 1));
  for (unsigned k = 1; k <= fields; ++k) put_field(header, k, "F" + std::to_string(k), 'C', 1, 0);
  header.resize(header_length);
  header.back() = 0x0d;
  return header;
}

// A reader that quits early (findstr, a pager closed at once) wanted no
// more: the run ends with status 1 and says nothing, whether the pipe is
// found closed as the report is printed, at its last flush, or by an error message.
TEST(WindowsProgram, AReaderThatQuitsEndsItQuietly) {
  TempDir dir;
  const std::string small = dir.write("orders.dbf", sample_table());
  const std::string large = dir.write("wide.dbf", table_of_fields(200));
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {"a report that fits the buffer", {small}},
      {"a report larger than the buffer", {large}},
      {"the usage text", {}},
      {"an error message", {dir.path() + "\\missing.dbf"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    HANDLE reader, writer;
    ASSERT_TRUE(CreatePipe(&reader, &writer, &inherited, 0));
    CloseHandle(reader);  // nobody will read
    const RunResult run = run_program_to(c.arguments, writer);
    CloseHandle(writer);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 1);
  }
  // Read, the large report is all there: the buffer was outgrown.
  EXPECT_GT(run_program({large}).out.size(), 8000u);
}

std::string file_contents(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream contents;
  contents << file.rdbuf();
  return contents.str();
}

// Started with no window for its console (CREATE_NO_WINDOW, as the Task
// Scheduler, services and launchers start programs), the program has a
// console that nobody sees, where no key can be pressed: it prints the report
// or the error message to standard output and ends, waiting for no key, also where
// it is alone on that console.
TEST(WindowsProgram, AConsoleWithNoWindowWaitsForNoKey) {
  TempDir dir;
  const std::string table = dir.write("orders.dbf", sample_table());
  const std::string missing = dir.path() + "\\missing.dbf";
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string out;
    int status;
  };
  const Case cases[] = {
      {"the report", {table}, kSampleReport, 0},
      {"an error message", {missing}, not_found(missing), 1},
      {"the usage text", {}, "\nUsage - C:\\>\x1b[1mHDRVUE\x1b[0m [d:\\]", 1},
  };
  const std::string report = dir.path() + "\\report.txt";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HANDLE out = output_file(report);
    ASSERT_NE(out, INVALID_HANDLE_VALUE);
    const RunResult run = run_program_to(c.arguments, out, CREATE_NO_WINDOW);
    CloseHandle(out);
    EXPECT_EQ(run.status, c.status);
    const std::string printed = file_contents(report);
    EXPECT_EQ(printed.substr(0, with_crlf(c.out).size()), with_crlf(c.out));
  }
}

// Standard output opened onto the table itself, as `hdrvue.exe T.DBF >>
// T.DBF` opens it, or for reading and writing, and standard error with it
// (2>&1): the run fails with the words cat uses, or with none where
// standard error is the table, nothing is written, and the table stays
// byte for byte as it was.
TEST(WindowsProgram, OutputOntoTheTableItselfFails) {
  TempDir dir;
  const Bytes table = sample_table();
  const std::string path = dir.write("T.DBF", table);
  struct Case {
    const char* what;
    DWORD access;
    DWORD move;         // where the file pointer is put
    bool errors_there;  // standard error is the table too, as 2>&1 makes it
  };
  const Case cases[] = {
      {"appended to, as cmd's >> opens it", GENERIC_WRITE, FILE_END, false},
      {"opened to append only", FILE_APPEND_DATA | SYNCHRONIZE, FILE_BEGIN, false},
      {"opened for reading and writing", GENERIC_READ | GENERIC_WRITE, FILE_BEGIN, false},
      {"appended to with standard error, as >> T.DBF 2>&1", GENERIC_WRITE, FILE_END, true},
      {"opened for reading and writing with standard error", GENERIC_READ | GENERIC_WRITE,
       FILE_BEGIN, true},
  };
  const std::filesystem::path cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    HANDLE out = CreateFileW(std::filesystem::u8path(path).wstring().c_str(), c.access,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherited,
                             OPEN_EXISTING, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE) {
      ADD_FAILURE() << "the table cannot be opened as standard output";
      continue;
    }
    SetFilePointer(out, 0, nullptr, c.move);
    const RunResult run =
        run_program_to({"T.DBF"}, out, DETACHED_PROCESS, c.errors_there ? out : nullptr);
    CloseHandle(out);
    EXPECT_EQ(run.status, 1);
    // With standard error onto the table no message goes anywhere: the
    // status tells.
    EXPECT_EQ(run.err, c.errors_there ? "" : "hdrvue: T.DBF: input file is output file\n");
    EXPECT_EQ(file_contents(path), std::string(table.begin(), table.end()));
  }
  std::filesystem::current_path(cwd);
}

void* no_memory(std::size_t) { return nullptr; }
void release_nothing(void*, std::size_t) {}
const MemorySource kNoMemory = {no_memory, release_nothing};

// There is no fork here: the run goes in a child process of GoogleTest's
// own, with no console, its standard output sent where GoogleTest reads the
// child's standard error.
TEST(WindowsProgram, NotEnoughMemory) {
  char program[] = "hdrvue";
  char name[] = "orders.dbf";
  char* argv[] = {program, name, nullptr};
  EXPECT_EXIT(
      {
        FreeConsole();
        _dup2(_fileno(stderr), _fileno(stdout));
        run_hdrvue(2, argv, kNoMemory);
      },
      ::testing::ExitedWithCode(1),
      // GoogleTest reads the child's output as text: CR LF comes back as LF.
      ::testing::Eq("\nNot enough memory to run this application.  Please\n"
                    "remove all memory resident software before trying again.\n"));
}

}  // namespace
}  // namespace hdrvue::testing
