// The program on a real pseudo-terminal where the ordinary runs do not go:
// long reports and long texts through the buffered output, the exact bytes
// the terminal receives, a terminal left in an unusual mode, and standard
// streams closed.
#include <termios.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "process_posix.h"
#include "pty_session.h"
#include "test_support.h"

namespace hdrvue::testing {
namespace {

using namespace std::chrono_literals;

// `text` as the terminal passes it on: each line feed after a carriage
// return (the terminal's output setting ONLCR, as Linux sets it up).
std::string as_sent(const std::string& text) {
  std::string sent;
  for (const char ch : text) {
    if (ch == '\n') sent += '\r';
    sent += ch;
  }
  return sent;
}

// Each carriage return before a line feed taken out again.
std::string as_written(std::string sent) {
  for (std::size_t at = 0; (at = sent.find("\r\n", at)) != std::string::npos;) sent.erase(at, 1);
  return sent;
}

// A table of `count` fields, each of a name, type and size of its own.
Bytes table_of_fields(unsigned count) {
  const auto header_length = static_cast<std::uint16_t>(32 * (count + 1) + 1);
  Bytes header = table_header(0x03, 124, 11, 30, 77, header_length, 1000);
  const char types[] = {'C', 'N', 'D', 'L', 'M', 'F'};
  for (unsigned k = 1; k <= count; ++k) {
    const char type = types[k % sizeof types];
    const auto decimals = static_cast<std::uint8_t>(type == 'N' ? k % 8 : 0);
    put_field(header, k, "FIELD_" + std::to_string(k), static_cast<std::uint8_t>(type),
              static_cast<std::uint8_t>(k % 250 + 1), decimals);
  }
  header.resize(header_length);
  header[header_length - 1] = 0x0D;
  return header;
}

class TerminalEvents : public PseudoTerminalTest {
 protected:
  // Presses the two keys, the report's and the closing screen's, and
  // expects the run to end with status 0 and the terminal as it was.
  static void close_normally(Session& run) {
    ASSERT_NO_FATAL_FAILURE(end_with_both_keys(run));
    EXPECT_TRUE(run.screen().cursor_visible());
    EXPECT_TRUE(same_settings(run.now(), run.before()));
  }

  TempDir dir_;
};

// About 5.5 KiB printed to the screen, one print at a time, every print
// kept to draw the screen again: the kept text outgrows its first block
// and grows again and again.
TEST_F(TerminalEvents, AReportOfMoreThanAHundredFieldsStandsWhole) {
  const Bytes table = table_of_fields(128);
  const std::string report = table_report_of(table);
  ASSERT_GT(report.size(), 5500u);
  ASSERT_NE(report.find("FIELD_128"), std::string::npos) << report;
  const std::string path = dir_.write("wide.dbf", table);

  Session run({path});
  ASSERT_TRUE(run.wait_key_wait()) << run.raw();
  // Each key wait hides the cursor again as it sets the key mode.
  EXPECT_EQ(as_written(run.raw()), std::string(kHideCursor) + kClearScreen + report + kHideCursor);
  close_normally(run);
}

// Everything the terminal receives, byte for byte, for the sample that
// ships with the program: the screen model would pass over a NUL or any
// other control character.
TEST_F(TerminalEvents, TheTerminalReceivesExactlyTheScreens) {
  const std::string report =
      "\nDate of last update : March 7, 2024"
      "\nNumber of records   : 2"
      "\nHeader length       : 129 bytes."
      "\nRecord length       : 34 bytes."
      "\nNumber of fields    : 3\n\n"
      "Field Name   Field Type  Length      Decimals\n"
      "---------------------------------------------\n"
      "ORDER_NO         N          6           0\n"
      "CUSTOMER         C         20           0\n"
      "AMOUNT           N          7           2\n"
      "\nDialect             : FoxBase+\n";
  // Each key wait hides the cursor again as it sets the key mode.
  const std::string report_screen =
      std::string(kHideCursor) + kClearScreen + as_sent(report) + kHideCursor;
  const std::string closing_screen = closing_screen_bytes();
  Session run({std::string(HDRVUE_SAMPLES) + "/orders.dbf"});
  ASSERT_TRUE(run.wait_key_wait());
  EXPECT_EQ(run.raw(), report_screen);
  run.press("x");
  ASSERT_TRUE(run.wait_for(closing_screen_shown));
  run.press("x");
  ASSERT_TRUE(run.wait_exit());
  EXPECT_EQ(run.exit_status(), 0);
  EXPECT_EQ(run.raw(), report_screen + closing_screen + kClearScreen + kShowCursor);
  EXPECT_EQ(run.raw().find('\0'), std::string::npos);
}

// `base` and below it directories of 99 letters each, until the path is
// longer than `length` bytes (no name in it is too long for the system).
std::string deep_path(const std::string& base, std::size_t length) {
  std::string path = base;
  for (char letter = 'a'; path.size() <= length; ++letter) path += "/" + std::string(99, letter);
  return path;
}

// Texts of 512 bytes and more printed through the buffered output (a
// screen, or a file or pipe in an 8-bit character set): a first formatting
// into a buffer of 512 bytes is too short for them, and they are formatted
// again into room of their own.
TEST_F(TerminalEvents, ALongNameIsPrintedWhole) {
  const std::string missing = deep_path(dir_.path(), 600) + "/nosuch.dbf";
  const std::string folder = deep_path(dir_.path(), 600);
  std::filesystem::create_directories(folder);
  const std::string index = dir_.write(folder.substr(dir_.path().size() + 1) + "/orders.ntx",
                                       index_image(1024, 22, "ORDERS->CUSTOMER"));
  const std::string not_found =
      "\n" + upper_cased(missing) + " was not found, please check the filename.\n";
  const std::string filename_line =
      "\n\n        Filename : " + upper_cased(index) + "\n            Type : ";
  ASSERT_GT(not_found.size(), 600u);
  const std::vector<std::string> latin1 = {"LANG=de_DE.ISO-8859-1"};
  const struct {
    const char* what;
    bool on_terminal;
    std::vector<std::string> environment;
    std::string name;
    std::string expected;
    int status;
  } cases[] = {
      {"not found, on a terminal", true, {}, missing, not_found, 1},
      {"not found, to a pipe in ISO-8859-1", false, latin1, missing, not_found, 1},
      {"not found, on a terminal in ISO-8859-1", true, latin1, missing, not_found, 1},
      {"an index report, on a terminal", true, {}, index, filename_line, 0},
      {"an index report, to a pipe in ISO-8859-1", false, latin1, index, filename_line, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.on_terminal) {
      const RunResult run = run_program_in({c.name}, c.environment);
      EXPECT_NE(run.out.find(c.expected), std::string::npos) << run.out;
      EXPECT_EQ(run.status, c.status);
      EXPECT_EQ(run.signal, 0);
      continue;
    }
    RunSetup setup;
    setup.environment = c.environment;
    Session run({c.name}, setup);
    if (c.status == 0) {
      ASSERT_TRUE(run.wait_key_wait()) << run.raw();
      EXPECT_NE(as_written(run.raw()).find(c.expected), std::string::npos) << run.raw();
      close_normally(run);
    } else {
      ASSERT_TRUE(run.wait_exit()) << run.raw();
      EXPECT_NE(as_written(run.raw()).find(c.expected), std::string::npos) << run.raw();
      EXPECT_EQ(run.exit_status(), c.status);
    }
  }
}

// A terminal that another program left at `stty min 3`: a wait for input
// on it would end only at the third byte. One key ends each wait all the
// same, and the setting is as it was afterwards.
TEST_F(TerminalEvents, OneKeyEndsAWaitOnATerminalLeftAtMinThree) {
  const std::string table = dir_.write("orders.dbf", sample_table());
  RunSetup setup;
  setup.settings = [](termios& settings) {
    settings.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    settings.c_cc[VMIN] = 3;
    settings.c_cc[VTIME] = 0;
  };
  Session run({table}, setup);
  ASSERT_EQ(run.before().c_cc[VMIN], 3);
  ASSERT_TRUE(run.wait_for_text("Dialect"));
  close_normally(run);
}

// A terminal left at `stty raw` by another program: without output
// processing each line of the report would start where the last ended. The
// key-wait mode processes the output, as less's mode does, and the raw mode
// is as it was afterwards.
TEST_F(TerminalEvents, ATerminalLeftRawShowsTheReportLineByLine) {
  const std::string table = dir_.write("orders.dbf", sample_table());
  RunSetup setup;
  setup.settings = [](termios& settings) { cfmakeraw(&settings); };
  Session run({table}, setup);
  ASSERT_EQ(run.before().c_oflag & OPOST, 0u);
  ASSERT_TRUE(run.wait_key_wait()) << run.raw();
  EXPECT_EQ(run.raw(),
            std::string(kHideCursor) + kClearScreen + as_sent(kSampleReport) + kHideCursor);
  close_normally(run);
}

// Standard input closed (`<&-`): the terminal the program opens takes its
// number, 0, and so does the table opened after it. Both must still serve
// as what they are. With standard output closed as well the report has
// nowhere to go: it must not find its way to the terminal.
TEST_F(TerminalEvents, ClosedStandardStreams) {
  const std::string table = dir_.write("orders.dbf", sample_table());
  {
    SCOPED_TRACE("standard input closed");
    RunSetup setup;
    setup.input_closed = true;
    Session run({table}, setup);
    ASSERT_TRUE(run.wait_key_wait()) << run.raw();
    EXPECT_EQ(run.screen().clears(), 1);
    EXPECT_FALSE(run.screen().cursor_visible());
    EXPECT_EQ(as_written(run.raw()), std::string(kHideCursor) + kClearScreen + kSampleReport +
                                         kHideCursor);
    close_normally(run);
  }
  {
    SCOPED_TRACE("standard input and output closed");
    RunSetup setup = with_output(Output::closed);
    setup.input_closed = true;
    Session run({table}, setup);
    ASSERT_TRUE(run.wait_exit()) << run.raw();
    EXPECT_EQ(run.exit_status(), 1);
    EXPECT_NE(run.raw().find("hdrvue: standard output: Bad file descriptor"), std::string::npos)
        << run.raw();
    EXPECT_EQ(run.raw().find("Dialect"), std::string::npos) << run.raw();
    EXPECT_TRUE(same_settings(run.now(), run.before()));
  }
}

}  // namespace
}  // namespace hdrvue::testing
