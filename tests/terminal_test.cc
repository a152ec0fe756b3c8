// The program in a real pseudo-terminal: what the screen shows, the key
// waits, the terminal's mode before and after, and the signals.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/hdrvue.h"
#include "process_posix.h"
#include "pty_session.h"
#include "test_support.h"

namespace hdrvue::testing {
namespace {

using namespace std::chrono_literals;

class Terminal : public PseudoTerminalTest {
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
  EXPECT_FALSE(same_settings(run.now(), run.before())) << "no key-wait mode while waiting";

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
  EXPECT_TRUE(same_settings(run.now(), run.before()));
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
  EXPECT_TRUE(same_settings(run.now(), run.before()));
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

// Every signal whose default action ends a program restores the terminal
// first, then ends the program by that signal.
TEST_F(Terminal, SignalsRestoreTheTerminalModeAndEndTheProgram) {
  // The C library keeps the first real-time signals for itself: glibc 32
  // and 33, so that SIGRTMIN is 34 here, musl 32 to 34, whose programs
  // cannot catch 34 at all.
  const int first_real_time_signal = kProgramHasGlibc ? SIGRTMIN : 35;
  struct Case {
    const char* what;
    const char* keys;  // typed, or nullptr to send `signal_number` with kill()
    int signal_number;
  };
  std::vector<Case> cases = {
      {"Ctrl-C", "\x03", SIGINT},
      {"Ctrl-\\", "\x1c", SIGQUIT},
      {"SIGTERM", nullptr, SIGTERM},
      {"SIGHUP", nullptr, SIGHUP},
      {"SIGUSR1", nullptr, SIGUSR1},
      {"SIGUSR2", nullptr, SIGUSR2},
      {"SIGALRM", nullptr, SIGALRM},
      {"SIGXCPU", nullptr, SIGXCPU},
      {"SIGXFSZ", nullptr, SIGXFSZ},
      {"SIGVTALRM", nullptr, SIGVTALRM},
      {"SIGPROF", nullptr, SIGPROF},
      {"SIGSYS", nullptr, SIGSYS},
      {"SIGTRAP", nullptr, SIGTRAP},
      {"SIGABRT", nullptr, SIGABRT},
      {"SIGILL", nullptr, SIGILL},
      {"SIGPOLL", nullptr, SIGPOLL},
      {"SIGPWR", nullptr, SIGPWR},
  };
  if (kProgramGetsRealTimeSignalsAsSent) {
    cases.push_back({"the first real-time signal", nullptr, first_real_time_signal});
  }
  // qemu-user keeps the last real-time signals of the host for itself and
  // cannot pass the program's on.
  if (kProgramEmulator[0] == '\0') cases.push_back({"the last real-time signal", nullptr, SIGRTMAX});
#if !defined(__SANITIZE_ADDRESS__)
  // The sanitizers' runtimes handle these themselves, and the program
  // leaves them theirs.
  cases.push_back({"SIGSEGV", nullptr, SIGSEGV});
  cases.push_back({"SIGBUS", nullptr, SIGBUS});
  cases.push_back({"SIGFPE", nullptr, SIGFPE});
#endif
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
    EXPECT_TRUE(same_settings(run.now(), run.before()));
  }
}

TEST_F(Terminal, StopAndContinueSetTheKeyModeAgain) {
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
  EXPECT_TRUE(same_settings(run.now(), run.before()));
}

TEST_F(Terminal, CtrlZRestoresTheTerminalModeAndFgResumesTheWait) {
  Session run({sample_}, "xterm", nullptr, /*as_job=*/true);
  ASSERT_TRUE(run.wait_for_text("Dialect"));
  ASSERT_FALSE(run.screen().cursor_visible());
  run.press("\x1a");  // Ctrl-Z
  ASSERT_TRUE(run.wait_stopped()) << run.raw();
  EXPECT_TRUE(run.wait_for([](const Screen& s) { return s.cursor_visible(); }));
  EXPECT_TRUE(same_settings(run.now(), run.before()));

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
  EXPECT_TRUE(same_settings(run.now(), run.before()));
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

// Where the screen cannot be cleared, nothing is drawn again: a resized
// window (as Emacs's M-x shell, which sets TERM=dumb, resizes when its
// window is split) would get another copy below the last.
TEST_F(Terminal, DumbTerminalGetsNoEscapeSequences) {
  const auto resize_thrice = [](Session& run) {
    for (const int columns : {70, 60, 80}) {
      run.resize(kRows, columns);
      ASSERT_TRUE(run.wait_key_wait());
    }
  };
  const auto count = [](const std::string& text, const std::string& part) {
    int found = 0;
    for (std::size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size()) {
      ++found;
    }
    return found;
  };
  for (const char* term : {"dumb", static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(term == nullptr ? "TERM unset" : term);
    Session run({sample_}, term);
    ASSERT_TRUE(run.wait_for_text("Dialect"));
    EXPECT_FALSE(run.wait_exit(200ms));
    resize_thrice(run);
    EXPECT_EQ(count(run.raw(), "Dialect"), 1) << run.raw();
    run.press("x");
    ASSERT_TRUE(run.wait_for_text(std::string("A Little Utility by\n") + kUnixCreditLine + "\n"))
        << run.raw();
    resize_thrice(run);
    EXPECT_EQ(count(run.raw(), "A Little Utility by"), 1) << run.raw();
    run.press("x");
    ASSERT_TRUE(run.wait_exit());
    EXPECT_EQ(run.exit_status(), 0);
    EXPECT_EQ(run.raw().find('\x1b'), std::string::npos);
    EXPECT_TRUE(same_settings(run.now(), run.before()));
  }
}

// Piped into a pager or another program, the report goes through the pipe
// and the terminal is the other program's: nothing cleared, no waits, the
// mode never changed.
TEST_F(Terminal, APipeIsNotAScreen) {
  for (const Output output : {Output::pipe, Output::socket}) {
    SCOPED_TRACE(output == Output::pipe ? "a pipe" : "a socket");
    Session run({sample_}, with_output(output));
    ASSERT_TRUE(run.wait_exit()) << "waited for a key";
    EXPECT_EQ(run.exit_status(), 0);
    EXPECT_EQ(run.piped_output(), kSampleReport);
    EXPECT_EQ(run.raw(), "");
    EXPECT_TRUE(same_settings(run.now(), run.before()));
  }
}

// On a terminal in an 8-bit locale every line is converted as it is
// printed and kept to be drawn again: a field name in code page 437 comes
// out in Latin-1 on its own line, however much was printed before it, and
// a long name whole.
TEST_F(Terminal, TextInTheLocalesCharacterSetOnTheScreen) {
  Bytes header = table_header(3, 89, 3, 7, 0, 97, 1);
  header[29] = 0x01;  // code page 437
  put_field(header, 1, "GR\x81N", 'C', 5, 0);  // 0x81 is u with diaeresis
  put_field(header, 2, "PLAIN", 'N', 3, 0);
  header.resize(97);
  header[96] = 0x0D;
  const std::string table = dir_.write("cp437.dbf", header);
  RunSetup setup;
  setup.environment = {"LC_ALL=de_DE.ISO-8859-1"};
  Session run({table}, setup);
  ASSERT_TRUE(run.wait_for_text("Dialect             : FoxBase+")) << run.raw();
  EXPECT_NE(run.raw().find("GR\xfcN" + std::string(13, ' ') + "C"), std::string::npos) << run.raw();
  EXPECT_NE(run.raw().find("PLAIN" + std::string(12, ' ') + "N"), std::string::npos) << run.raw();
  run.press("x");
  ASSERT_TRUE(run.wait_for(closing_screen_shown));
  run.press("x");
  ASSERT_TRUE(run.wait_exit());

  const std::string long_name = dir_.path() + "/" + std::string(5000, 'n') + ".dbf";
  Session missing({long_name}, setup);
  ASSERT_TRUE(missing.wait_exit());
  std::string shown = missing.raw();
  for (std::size_t at; (at = shown.find("\r\n")) != std::string::npos;) shown.erase(at, 1);
  EXPECT_NE(shown.find("\n" + upper_cased(long_name) + " was not found, please check the filename.\n"),
            std::string::npos);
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
  EXPECT_TRUE(same_settings(run.now(), run.before()));
}

#ifdef HDRVUE_DYNAMIC_BINARY
// The program linked dynamically, with the test module `module` loaded into
// it, which writes one byte to the descriptor `marks` at each moment it
// marks.
RunSetup with_module(const char* module, int marks) {
  RunSetup setup;
  setup.binary = HDRVUE_DYNAMIC_BINARY;
  setup.environment = {std::string("LD_PRELOAD=") + module,
                       std::string("LD_LIBRARY_PATH=") + HDRVUE_TEST_MODULE_DIR,
                       "HDRVUE_TEST_MARK_FD=" + std::to_string(marks),
                       "ASAN_OPTIONS=verify_asan_link_order=0"};
  return setup;
}

// True once the next byte from a module has come on `marks`, within five
// seconds.
bool next_mark(int marks) {
  char mark;
  pollfd ready = {marks, POLLIN, 0};
  return poll(&ready, 1, 5000) == 1 && read(marks, &mark, 1) == 1;
}
#endif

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
    RunSetup setup = with_module(HDRVUE_SLOW_TCSETATTR, marks[1]);
    setup.as_job = true;
    Session run({sample_}, setup);
    close(marks[1]);
    const auto next_change = [&] { return next_mark(marks[0]); };
    ASSERT_TRUE(next_change()) << "the key mode, on the way in";
    if (c.at_the_end) {
      ASSERT_TRUE(run.wait_for_text("Dialect"));
      run.press("x");
      ASSERT_TRUE(run.wait_for(closing_screen_shown));
      run.press("x");
      ASSERT_TRUE(next_change()) << "the mode as found, on the way out";
    }
    run.send(c.keys);
    if (c.keys[0] == '\x1a' && !c.at_the_end) {
      ASSERT_TRUE(run.wait_stopped(10s)) << run.raw();
      EXPECT_TRUE(same_settings(run.now(), run.before())) << "while stopped";
      run.resume();
      ASSERT_TRUE(run.wait_for_text("Dialect"));
      ASSERT_TRUE(run.wait_for([&](const Screen&) { return (run.now().c_lflag & ICANON) == 0; }));
      run.press("x");
      ASSERT_TRUE(run.wait_for(closing_screen_shown));
      run.press("x");
      ASSERT_TRUE(run.wait_exit(10s));
      EXPECT_EQ(run.exit_status(), 0);
    } else if (c.keys[0] == '\x1a') {
      // After the last key there is nothing left to stop for: the run ends.
      ASSERT_TRUE(run.wait_exit(10s));
      EXPECT_EQ(run.exit_status(), 0);
    } else {
      ASSERT_TRUE(run.wait_exit(10s));
      EXPECT_EQ(run.exit_status(), 128 + SIGINT);
    }
    EXPECT_TRUE(same_settings(run.now(), run.before())) << "at the end";
    close(marks[0]);
  }
}
#endif

#ifdef HDRVUE_STOLEN_KEY
// Another reader in the same job takes the key between the wait seeing it
// and reading it: the wait goes on with the signals open, so Ctrl-C still
// ends the run, rather than wait in a read for a key that does not come.
TEST_F(Terminal, AKeyTakenByAnotherReaderLeavesTheWaitOpen) {
  int marks[2];
  ASSERT_EQ(pipe(marks), 0);
  Session run({sample_}, with_module(HDRVUE_STOLEN_KEY, marks[1]));
  close(marks[1]);
  ASSERT_TRUE(run.wait_for_text("Dialect"));
  ASSERT_TRUE(run.wait_key_wait());
  run.send("x");
  ASSERT_TRUE(next_mark(marks[0])) << "the key not taken";
  EXPECT_TRUE(run.wait_key_wait()) << "the wait did not go on";
  run.send("\x03");
  ASSERT_TRUE(run.wait_exit());
  EXPECT_EQ(run.exit_signal(), SIGINT);
  EXPECT_TRUE(same_settings(run.now(), run.before()));
  close(marks[0]);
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

// An error message sent to a file or a pipe also reaches the person at the
// terminal, on standard error; standard output keeps exactly what it got.
TEST_F(Terminal, AnErrorMessageSentAwayIsShownOnTheTerminalToo) {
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
    EXPECT_TRUE(same_settings(run.now(), run.before()));
  }
}

// SIGPIPE while the terminal is held (the message on output not written, to
// a standard error that nobody reads): the terminal mode is restored first.
TEST_F(Terminal, SigpipeRestoresTheTerminalModeFirst) {
  RunSetup setup = with_output(Output::file);
  setup.stdout_path = "/dev/full";
  setup.stderr_to_closed_pipe = true;
  Session run({sample_}, setup);
  ASSERT_TRUE(run.wait_exit());
  EXPECT_EQ(run.exit_signal(), SIGPIPE);
  EXPECT_TRUE(run.screen().cursor_visible());
  EXPECT_TRUE(same_settings(run.now(), run.before()));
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

class InBash : public Terminal {
 protected:
  void SetUp() override {
    Terminal::SetUp();
    if (IsSkipped()) return;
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
    Shell bash;
    bash.type("bash -c \"timeout 2 " + command_line({index}) + "\"; echo status=$?");
    EXPECT_TRUE(bash.shows("status=124")) << bash.session().screen().text();
  }
  {
    SCOPED_TRACE("started in the background, then kill %1");
    Shell bash;
    bash.type(command_line({sample_}) + " &");
    ASSERT_TRUE(bash.prompts());
    const pid_t program = bash.program();
    ASSERT_TRUE(stopped(program)) << bash.session().screen().text();
    bash.type("kill %1");
    ASSERT_TRUE(reaped(program)) << bash.session().screen().text();
    bash.type("true");  // the shell tells how its jobs ended before its prompt
    EXPECT_TRUE(bash.shows("Terminated")) << bash.session().screen().text();
    EXPECT_TRUE(bash.session().screen().cursor_visible());
  }
  {
    SCOPED_TRACE("Ctrl-Z at a wait, then kill %1");
    Shell bash;
    bash.type(command_line({sample_}));
    ASSERT_TRUE(bash.shows("Dialect")) << bash.session().raw();
    bash.session().press("\x1a");
    ASSERT_TRUE(bash.shows("Stopped")) << bash.session().screen().text();
    const pid_t program = bash.program();
    bash.type("kill %1");
    ASSERT_TRUE(reaped(program)) << bash.session().screen().text();
    bash.type("true");
    EXPECT_TRUE(bash.shows("Terminated")) << bash.session().screen().text();
    EXPECT_TRUE(bash.session().screen().cursor_visible());
  }
}

// Ctrl-Z, or SIGSTOP from elsewhere, at either wait, then fg: the screen
// shows again what it showed, not the shell's lines.
TEST_F(InBash, FgShowsTheScreenAgain) {
  const struct {
    const char* what;
    std::string redirection;
    const char* last_report_row;  // row 13
    bool by_sigstop;
  } cases[] = {
      {"the report on the terminal", "", "Dialect             : dBase III", false},
      {"the report in a file: a cleared screen", " > report.txt", "", false},
      {"the report on the terminal, SIGSTOP", "", "Dialect             : dBase III", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Shell bash;
    Session& run = bash.session();
    bash.type("cd '" + dir_.path() + "'");
    bash.type(command_line({sample_}) + c.redirection);
    ASSERT_TRUE(run.wait_key_wait()) << run.raw();
    std::vector<std::string> report;
    for (int r = 1; r <= kRows; ++r) report.push_back(run.screen().row(r));
    ASSERT_EQ(report[12], c.last_report_row);

    const pid_t program = bash.program();
    const auto stop = [&] {
      if (c.by_sigstop) {
        kill(program, SIGSTOP);
      } else {
        run.press("\x1a");
      }
    };
    stop();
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
    ASSERT_TRUE(run.wait_key_wait());
    stop();
    ASSERT_TRUE(bash.prompts()) << run.screen().text();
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
