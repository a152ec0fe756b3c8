// The terminal as people hand it over: with no job control (tmux, xterm -e,
// ssh -t, script), to a background group that can never come to the
// foreground, resized or hung up during a wait, with many descriptors
// already open, and to a job that an interactive shell stops and kills.
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "process_posix.h"
#include "pty_session.h"
#include "test_support.h"

namespace hdrvue::testing {
namespace {

using namespace std::chrono_literals;

constexpr char kNoKeys[] = "hdrvue: keys cannot be read from the terminal\n";

bool in_key_wait_mode(const termios& mode) { return (mode.c_lflag & (ICANON | ECHO)) == 0; }

class TerminalJobs : public PseudoTerminalTest {
 protected:
  TerminalJobs() { sample_ = dir_.write("orders.dbf", sample_table()); }

  // Waits until `run` waits for a key at the report, or, after a key, at
  // the closing screen.
  static void reach_the_wait(Session& run, bool at_the_closing_screen) {
    ASSERT_TRUE(run.wait_for_text("Dialect")) << run.raw();
    if (at_the_closing_screen) {
      run.press("x");
      ASSERT_TRUE(run.wait_for(closing_screen_shown));
    }
    ASSERT_TRUE(run.wait_key_wait());
  }

  TempDir dir_;
  std::string sample_;
};

// A program started straight on a terminal of its own is in the process
// group of its session's leader, as under tmux new-window, xterm -e, ssh -t
// or script: no shell can continue a stopped job there, and the system
// discards the stop that Ctrl-Z asks for. Nothing on the terminal changes:
// no byte is written, the key-wait mode stays, and a key typed right after
// Ctrl-Z is not dropped but ends the wait.
TEST_F(TerminalJobs, CtrlZWithNoJobControlChangesNothing) {
  for (const bool at_the_closing_screen : {false, true}) {
    SCOPED_TRACE(at_the_closing_screen ? "at the closing screen" : "at the report");
    Session run({sample_});
    ASSERT_NO_FATAL_FAILURE(reach_the_wait(run, at_the_closing_screen));
    const std::size_t mark = run.raw().size();
    run.send("\x1a" "x");
    std::string after_the_key;
    if (!at_the_closing_screen) {
      ASSERT_TRUE(run.wait_for(closing_screen_shown)) << run.raw().substr(mark);
      ASSERT_TRUE(run.wait_key_wait()) << run.raw();
      EXPECT_TRUE(in_key_wait_mode(run.now()));
      EXPECT_FALSE(run.screen().cursor_visible());
      after_the_key = closing_screen_bytes();
      run.press("x");
    }
    ASSERT_TRUE(run.wait_exit(5s));
    EXPECT_EQ(run.exit_status(), 0);
    EXPECT_EQ(run.raw().substr(mark), after_the_key + kClearScreen + kShowCursor);
    EXPECT_TRUE(same_settings(run.now(), run.before()));
  }
}

// `(hdrvue f.dbf &)`: a background group that no shell can bring to the
// foreground. Nothing is drawn or read, the terminal keeps its mode, and
// the run ends at once with status 1, also where SIGTTOU is ignored and the
// system neither stops the group nor refuses it the terminal. With standard
// error appended to the table (`2>> f.dbf`), the message goes nowhere.
TEST_F(TerminalJobs, AnOrphanedBackgroundGroupDrawsNothingAndEnds) {
  const struct {
    const char* what;
    bool to_a_file;
    bool ttou_ignored;
    bool errors_onto_the_table;
  } cases[] = {
      {"output on the terminal", false, false, false},
      {"output to a file", true, false, false},
      {"SIGTTOU ignored", false, true, false},
      {"output to a file, standard error appended to the table", true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string report = dir_.path() + "/report.txt";
    RunSetup setup;
    setup.orphaned_background = true;
    if (c.to_a_file) {
      setup.output = Output::file;
      setup.stdout_path = report.c_str();
    }
    if (c.ttou_ignored) setup.ignored_signals = {SIGTTOU};
    if (c.errors_onto_the_table) setup.stderr_path = sample_.c_str();
    const std::string table = contents_of(sample_);
    Session run({sample_}, setup);
    ASSERT_TRUE(run.wait_exit(10s)) << run.raw();
    EXPECT_EQ(run.exit_status(), 1);
    EXPECT_EQ(run.raw(), c.errors_onto_the_table
                             ? ""
                             : std::string(kNoKeys).replace(sizeof kNoKeys - 2, 1, "\r\n"));
    EXPECT_EQ(contents_of(sample_), table);
    EXPECT_TRUE(same_settings(run.now(), run.before()));
    if (c.to_a_file) {
      EXPECT_EQ(contents_of(report), "");
    }
  }
}

// A resized window during a wait: what the wait shows is drawn again, for
// the new size.
TEST_F(TerminalJobs, AResizedWindowIsDrawnAgain) {
  Session run({sample_});
  ASSERT_TRUE(run.wait_for_text("Dialect")) << run.raw();
  ASSERT_TRUE(run.wait_key_wait());
  const std::string report = run.screen().text();
  const int clears = run.screen().clears();
  run.resize(25, 60);
  ASSERT_TRUE(run.wait_for([&](const Screen& s) { return s.clears() == clears + 1; }));
  ASSERT_TRUE(run.wait_key_wait());
  EXPECT_EQ(run.screen().text(), report);

  run.press("x");
  ASSERT_TRUE(run.wait_for(closing_screen_shown));
  ASSERT_TRUE(run.wait_key_wait());
  run.resize(25, 40);
  // At 40 columns each line moves left only as far as it must to fit.
  ASSERT_TRUE(run.wait_for([](const Screen& s) {
    return s.row(10) == std::string(21, ' ') + "A Little Utility by" &&
           s.row(11) == std::string(8, ' ') + kUnixCreditLine;
  })) << run.screen().text();
  run.press("x");
  ASSERT_TRUE(run.wait_exit(5s));
  EXPECT_EQ(run.exit_status(), 0);
}

// A key typed while the screen is drawn again after a resize, as while a
// window edge is dragged, is a key pressed during the wait: it ends it. The
// terminal's output stopped (Ctrl-S) holds the drawing up until the key has
// come.
TEST_F(TerminalJobs, AKeyTypedWhileTheScreenIsDrawnAgainCounts) {
  for (const bool at_the_closing_screen : {false, true}) {
    SCOPED_TRACE(at_the_closing_screen ? "at the closing screen" : "at the report");
    Session run({sample_});
    ASSERT_NO_FATAL_FAILURE(reach_the_wait(run, at_the_closing_screen));
    const int clears = run.screen().clears();
    run.stop_output();
    run.resize(25, 60);
    ASSERT_TRUE(run.wait_blocked()) << "no drawing held up";
    run.send("x");
    run.start_output();
    if (!at_the_closing_screen) {
      ASSERT_TRUE(run.wait_for(closing_screen_shown)) << run.screen().text();
      run.press("x");
    }
    ASSERT_TRUE(run.wait_exit(5s)) << run.screen().text();
    EXPECT_EQ(run.exit_status(), 0);
    // Each screen whole, once the output went on: the one drawn again, the
    // closing screen after the report, and the cleared screen at the end.
    EXPECT_EQ(run.screen().clears(), clears + (at_the_closing_screen ? 2 : 3));
  }
}

// A terminal hung up during a wait (its window closed, ssh dropped) is no
// key press. With SIGHUP ignored the run ends with status 1; otherwise
// SIGHUP ends it, the session leader that the program is here, also when
// the wait sees the hang-up before the signal comes. Either way it ends at
// once.
TEST_F(TerminalJobs, AHangUpEndsTheRun) {
  for (const bool ignored : {true, false}) {
    for (const bool at_the_closing_screen : {false, true}) {
      SCOPED_TRACE(std::string(ignored ? "SIGHUP ignored" : "SIGHUP as it comes") +
                   (at_the_closing_screen ? ", at the closing screen" : ", at the report"));
      RunSetup setup;
      if (ignored) setup.ignored_signals = {SIGHUP};
      Session run({sample_}, setup);
      ASSERT_NO_FATAL_FAILURE(reach_the_wait(run, at_the_closing_screen));
      run.hang_up();
      ASSERT_TRUE(run.wait_exit(5s));
      if (ignored) {
        EXPECT_EQ(run.exit_status(), 1);
      } else {
        EXPECT_EQ(run.exit_signal(), SIGHUP);
      }
    }
  }
}

// A parent that leaves many descriptors open: the terminal is opened above
// them, past the 1024 that select() can watch, and the waits still work.
TEST_F(TerminalJobs, ManyInheritedDescriptors) {
  RunSetup setup;
  setup.inherited_descriptors = 1100;
  Session run({sample_}, setup);
  ASSERT_TRUE(run.wait_for_text("Dialect")) << run.raw();
  run.press("x");
  ASSERT_TRUE(run.wait_for(closing_screen_shown)) << run.screen().text();
  run.press("x");
  ASSERT_TRUE(run.wait_exit(5s));
  EXPECT_EQ(run.exit_status(), 0);
}

// Ctrl-Z twice, with fg between: each stop restores the terminal mode (its
// mode, the cursor shown), each fg takes it again.
TEST_F(TerminalJobs, EveryCtrlZRestoresTheTerminalMode) {
  Session run({sample_}, Session::setup_of("xterm", nullptr, true));
  ASSERT_TRUE(run.wait_for_text("Dialect")) << run.raw();
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE("Ctrl-Z number " + std::to_string(round));
    run.press("\x1a");
    ASSERT_TRUE(run.wait_stopped(10s)) << run.raw();
    EXPECT_TRUE(same_settings(run.now(), run.before()));
    EXPECT_TRUE(run.wait_for([](const Screen& s) { return s.cursor_visible(); }));
    run.resume();
    ASSERT_TRUE(run.wait_key_wait()) << run.raw();
    EXPECT_TRUE(in_key_wait_mode(run.now()));
  }
  ASSERT_NO_FATAL_FAILURE(end_with_both_keys(run));
}

// The mode a shell keeps for the commands it runs, other than the one in
// which its line editor reads a line (fish's and zsh's turn the signal keys
// off while they read).
// Here that mode has Backspace as ^H, which no terminal's mode starts with.
termios commands_mode(termios mode) {
  mode.c_lflag |= ICANON | ECHO | ISIG;
  mode.c_cc[VSUSP] = '\x1a';
  mode.c_cc[VQUIT] = '\x1c';
  mode.c_cc[VERASE] = '\b';
  return mode;
}

termios line_editors_mode(termios mode) {
  mode.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  mode.c_cc[VSUSP] = _POSIX_VDISABLE;
  mode.c_cc[VQUIT] = _POSIX_VDISABLE;
  return mode;
}

// The mode restored at the end is the one the terminal had when the program
// last came to the foreground: a shell sets the mode for its commands before
// it continues one in the foreground, whatever mode its line editor had
// while the program waited in the background or was stopped.
TEST_F(TerminalJobs, TheModeRestoredIsTheOneFoundInTheForeground) {
  for (const bool started_in_the_background : {true, false}) {
    SCOPED_TRACE(started_in_the_background ? "started in the background, then fg"
                                           : "Ctrl-Z, the mode changed, then fg");
    RunSetup setup;
    setup.as_job = true;
    setup.job_in_background = started_in_the_background;
    if (started_in_the_background) {
      setup.settings = [](termios& mode) { mode = line_editors_mode(mode); };
    }
    Session run({sample_}, setup);
    const termios for_commands = commands_mode(run.before());
    if (!started_in_the_background) {
      ASSERT_TRUE(run.wait_for_text("Dialect")) << run.raw();
      run.press("\x1a");
    }
    ASSERT_TRUE(run.wait_stopped(10s)) << run.raw();
    run.set_mode(line_editors_mode(run.before()));
    // The line editor has read `fg`: the mode for commands, then the job in
    // the foreground.
    run.set_mode(for_commands);
    run.resume();
    ASSERT_TRUE(run.wait_for_text("Dialect")) << run.raw();
    ASSERT_TRUE(run.wait_key_wait()) << run.raw();
    EXPECT_TRUE(in_key_wait_mode(run.now()));
    EXPECT_EQ(run.now().c_cc[VSUSP], '\x1a') << "Ctrl-Z kept in the key mode";
    ASSERT_NO_FATAL_FAILURE(end_with_both_keys(run));
    EXPECT_TRUE(same_settings(run.now(), for_commands));
  }
}

// A shell that takes the terminal back without stopping the program (the
// command it started ended, and the program, started by that command, runs
// on): the program puts back the mode it found and shows the cursor at
// once, not at the next key; it then stops until it is in the foreground
// again, and draws its screen again there.
TEST_F(TerminalJobs, AForegroundTakenAwayGetsItsModeBackAtOnce) {
  Session run({sample_}, Session::setup_of("xterm", nullptr, true));
  ASSERT_TRUE(run.wait_for_text("Dialect")) << run.raw();
  ASSERT_TRUE(run.wait_key_wait());
  const std::string report = run.screen().text();
  run.take_foreground();
  ASSERT_TRUE(run.wait_for([&](const Screen& s) {
    return s.cursor_visible() && same_settings(run.now(), run.before());
  })) << run.raw();
  ASSERT_TRUE(run.wait_stopped(10s)) << run.raw();
  run.write_on_screen("$ fg\r\n");
  run.resume();
  ASSERT_TRUE(run.wait_key_wait()) << run.raw();
  EXPECT_EQ(run.screen().text(), report);
  EXPECT_FALSE(run.screen().cursor_visible());
  EXPECT_TRUE(in_key_wait_mode(run.now()));
  ASSERT_NO_FATAL_FAILURE(end_with_both_keys(run));
  EXPECT_TRUE(same_settings(run.now(), run.before()));
}

// Whether the shell's `wait` says that its job 1, which has ended, ended
// by SIGTERM.
::testing::AssertionResult waited_job_ended_by_sigterm(Shell& shell) {
  shell.type("wait %1; echo status=$?");
  if (shell.shows("status=143")) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << shell.session().screen().text();
}

// Whether the terminal is in the mode for commands, as `stty` shows it
// when the shell runs it.
::testing::AssertionResult echo_and_lines(Shell& shell) {
  shell.type("stty -a | tr ' ' '\\n' | grep -x -e echo -e icanon | tr '\\n' ,; echo");
  if (shell.shows("icanon,echo,")) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << shell.session().screen().text();
}

class TerminalJobsInShells : public TerminalJobs {
 protected:
  void SetUp() override {
    TerminalJobs::SetUp();
    if (IsSkipped()) return;
    if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no /bin/bash";
  }

  // The shells to run the program in: bash, and dash where there is one.
  static std::vector<const char*> shells() {
    std::vector<const char*> found = {"/bin/bash"};
    if (access("/bin/dash", X_OK) == 0) found.push_back("/bin/dash");
    return found;
  }
};

// A command that a shell without job control starts in the background: a
// script's `hdrvue f.dbf &`, the man page's `(hdrvue f.dbf &)`, `sh -c`.
// Whether its process group is the foreground group for a while (the
// script's) or never, it draws nothing and reads nothing: it says so on
// standard error and ends with status 1, and the terminal keeps its mode
// and its cursor.
TEST_F(TerminalJobsInShells, ABackgroundCommandOfAScriptDrawsNothing) {
  const std::string program = command_line({sample_});
  for (const char* script_shell : shells()) {
    const struct {
      std::string what;
      std::string command;
    } cases[] = {
        {"waited for by its script",
         std::string(script_shell) + " -c \"" + program + " & wait \\$!; echo status=\\$?\""},
        {"its script ending first",
         std::string(script_shell) + " -c \"" + program + " & echo started\"; echo status=done"},
        {"in a subshell of the interactive shell", "(" + program + " &); echo status=done"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(script_shell) + ", " + c.what);
      Shell bash;
      bash.type(c.command);
      ASSERT_TRUE(bash.shows("status=")) << bash.session().raw();
      ASSERT_TRUE(bash.shows("hdrvue: keys cannot be read from the terminal"))
          << bash.session().raw();
      if (c.what == "waited for by its script") {
        EXPECT_TRUE(bash.shows("status=1")) << bash.session().screen().text();
      }
      EXPECT_EQ(bash.session().raw().find("Dialect"), std::string::npos);
      EXPECT_EQ(bash.session().raw().find(kHideCursor), std::string::npos);
      EXPECT_TRUE(echo_and_lines(bash));
    }
  }
}

// The shell's own mode, and a job that ends while stopped or in the
// background: whatever the program changed is put back, and nothing it did
// not change is touched.
TEST_F(TerminalJobsInShells, AJobEndingInTheBackgroundLeavesTheShellsMode) {
  {
    SCOPED_TRACE("SIGTTOU ignored, started in the background: it stops until fg, also after bg");
    Shell bash;
    bash.type("sh -c 'trap \"\" TTOU; exec \"$0\" \"$@\"' " + command_line({sample_}) + " &");
    ASSERT_TRUE(bash.prompts());
    const pid_t program = bash.program();
    ASSERT_GT(program, 0);
    ASSERT_TRUE(stopped(program)) << bash.session().screen().text();
    bash.type("jobs");
    ASSERT_TRUE(bash.shows("Stopped")) << bash.session().screen().text();
    // Continued in the background, it stops again rather than spin there.
    bash.type("bg");
    ASSERT_TRUE(bash.prompts());
    ASSERT_TRUE(stopped(program)) << "continued in the background, it did not stop again";
    bash.type("kill %1");
    ASSERT_TRUE(reaped(program)) << bash.session().screen().text();
    ASSERT_TRUE(waited_job_ended_by_sigterm(bash));
    EXPECT_TRUE(echo_and_lines(bash));
  }
  {
    SCOPED_TRACE("stty tostop, Ctrl-Z, then kill %1");
    Shell bash;
    bash.type("stty tostop; " + command_line({sample_}));
    ASSERT_TRUE(bash.shows("Dialect")) << bash.session().raw();
    bash.session().press("\x1a");
    ASSERT_TRUE(bash.shows("Stopped")) << bash.session().screen().text();
    const pid_t program = bash.program();
    const std::size_t mark = bash.session().raw().size();
    bash.type("kill %1");
    ASSERT_TRUE(reaped(program)) << bash.session().screen().text();
    EXPECT_TRUE(waited_job_ended_by_sigterm(bash));
    EXPECT_TRUE(bash.session().screen().cursor_visible());
    // The cursor was shown at the stop: the program, ended in the
    // background, writes nothing more.
    EXPECT_EQ(bash.session().raw().find(kShowCursor, mark), std::string::npos)
        << bash.session().raw().substr(mark);
  }
  for (const char* path : shells()) {
    SCOPED_TRACE(std::string(path) +
                 ": SIGSTOP, then SIGTERM and SIGCONT while the shell reads a line");
    // With tostop, the cursor shown again from the background would stop
    // the job, were SIGTTOU not held. Under qemu-user the emulator itself
    // is stopped by it, whatever the program holds: no tostop there. The
    // mode restored from the background, which dash's leaves to restore,
    // stops qemu-riscv64 the same way: that case runs where no emulator
    // stands between.
    const bool emulated = kProgramEmulator[0] != '\0';
    if (emulated && std::string(path) != "/bin/bash") continue;
    Shell shell(path);
    shell.type(std::string(emulated ? "" : "stty tostop; ") + command_line({sample_}));
    ASSERT_TRUE(shell.shows("Dialect")) << shell.session().raw();
    ASSERT_TRUE(shell.session().wait_key_wait());
    const pid_t program = shell.program();
    ASSERT_GT(program, 0);
    kill(program, SIGSTOP);
    ASSERT_TRUE(shell.prompts()) << shell.session().screen().text();
    shell.type("true");
    // bash reads the next line in a mode of its own, which it has set by
    // the time it shows the prompt; dash reads it in whatever mode the
    // terminal has, the program's key-wait mode.
    ASSERT_TRUE(shell.prompts()) << shell.session().screen().text();
    const bool bash = std::string(path) == "/bin/bash";
    const termios shells_mode = shell.session().now();
    termios found = shell.session().before();
    if (!emulated) found.c_lflag |= TOSTOP;
    const termios expected = bash ? shells_mode : found;
    if (!bash) {
      EXPECT_TRUE(in_key_wait_mode(shells_mode));
    }
    kill(program, SIGTERM);
    kill(program, SIGCONT);
    // dash takes up how its jobs ended only when it runs a command.
    ASSERT_TRUE(bash ? reaped(program) : ended(program));
    EXPECT_TRUE(same_settings(shell.session().now(), expected));
    EXPECT_TRUE(waited_job_ended_by_sigterm(shell));
  }
}

}  // namespace
}  // namespace hdrvue::testing
