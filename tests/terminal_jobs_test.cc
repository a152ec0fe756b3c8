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
#include <thread>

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
  TempDir dir_;
  std::string sample_;
};

// A program started straight on a terminal of its own is in an orphaned
// process group, as under tmux new-window, xterm -e, ssh -t or script: the
// system discards the stop that Ctrl-Z asks for. The wait goes on in the
// key-wait mode, and one key ends it.
TEST_F(TerminalJobs, CtrlZWithNoJobControlKeepsTheWaitGoing) {
  for (const bool at_the_closing_screen : {false, true}) {
    SCOPED_TRACE(at_the_closing_screen ? "at the closing screen" : "at the report");
    Session run({sample_});
    ASSERT_TRUE(run.wait_for_text("Dialect")) << run.raw();
    if (at_the_closing_screen) {
      run.press("x");
      ASSERT_TRUE(run.wait_for(closing_screen_shown));
    }
    ASSERT_TRUE(run.wait_key_wait());
    const std::size_t mark = run.raw().size();
    run.send("\x1a");
    // The terminal mode restored for the stop, then the key mode set again.
    ASSERT_TRUE(run.wait_for([&](const Screen&) {
      return run.raw().find("\x1b[?25h\x1b[?25l", mark) != std::string::npos;
    })) << run.raw().substr(mark);
    ASSERT_TRUE(run.wait_key_wait()) << run.raw();
    EXPECT_TRUE(in_key_wait_mode(run.now()));
    EXPECT_FALSE(run.screen().cursor_visible());
    run.press("x");
    if (!at_the_closing_screen) {
      ASSERT_TRUE(run.wait_for(closing_screen_shown)) << run.screen().text();
      run.press("x");
    }
    ASSERT_TRUE(run.wait_exit(5s));
    EXPECT_EQ(run.exit_status(), 0);
    EXPECT_TRUE(same_settings(run.now(), run.before()));
  }
}

// `(hdrvue f.dbf &)`: a background group that no shell can bring to the
// foreground. Nothing is drawn or read, the terminal keeps its mode, and
// the run ends at once with status 1.
TEST_F(TerminalJobs, AnOrphanedBackgroundGroupDrawsNothingAndEnds) {
  for (const bool to_a_file : {false, true}) {
    SCOPED_TRACE(to_a_file ? "output to a file" : "output on the terminal");
    const std::string report = dir_.path() + "/report.txt";
    RunSetup setup;
    setup.orphaned_background = true;
    if (to_a_file) {
      setup.output = Output::file;
      setup.stdout_path = report.c_str();
    }
    Session run({sample_}, setup);
    ASSERT_TRUE(run.wait_exit(10s)) << run.raw();
    EXPECT_EQ(run.exit_status(), 1);
    EXPECT_EQ(run.raw(), std::string(kNoKeys).replace(sizeof kNoKeys - 2, 1, "\r\n"));
    EXPECT_TRUE(same_settings(run.now(), run.before()));
    if (to_a_file) {
      std::ifstream file(report);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "");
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

// A terminal hung up during a wait (its window closed, ssh dropped) is no
// key press. With SIGHUP ignored the run ends with status 1; otherwise
// SIGHUP ends it. Either way it ends at once.
TEST_F(TerminalJobs, AHangUpEndsTheRun) {
  for (const bool ignored : {true, false}) {
    for (const bool at_the_closing_screen : {false, true}) {
      SCOPED_TRACE(std::string(ignored ? "SIGHUP ignored" : "SIGHUP as it comes") +
                   (at_the_closing_screen ? ", at the closing screen" : ", at the report"));
      RunSetup setup;
      setup.ignore_hangup = ignored;
      Session run({sample_}, setup);
      ASSERT_TRUE(run.wait_for_text("Dialect")) << run.raw();
      if (at_the_closing_screen) {
        run.press("x");
        ASSERT_TRUE(run.wait_for(closing_screen_shown));
      }
      ASSERT_TRUE(run.wait_key_wait());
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
  run.press("x");
  ASSERT_TRUE(run.wait_for(closing_screen_shown));
  run.press("x");
  ASSERT_TRUE(run.wait_exit(5s));
  EXPECT_EQ(run.exit_status(), 0);
}

// The program bash runs: its one child.
pid_t program_in(Bash& bash) {
  const std::string shell = std::to_string(bash.session().pid());
  std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
  pid_t program = -1;
  children >> program;
  return program;
}

// Waits until `pid` has ended (a zombie, or gone); false if it has not in
// ten seconds.
bool ended(pid_t pid) {
  for (int tries = 0; tries < 1000; ++tries) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const std::size_t end_of_name = line.rfind(')');
    if (end_of_name != std::string::npos && line.compare(end_of_name, 3, ") Z") == 0) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

// Whether the shell's `wait` says that its job 1, which has ended, ended
// by SIGTERM.
::testing::AssertionResult waited_job_ended_by_sigterm(Bash& bash) {
  bash.type("wait %1; echo status=$?");
  if (bash.shows("status=143")) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << bash.session().screen().text();
}

class TerminalJobsInBash : public TerminalJobs {
 protected:
  void SetUp() override {
    TerminalJobs::SetUp();
    if (IsSkipped()) return;
    if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "no /bin/bash";
  }
};

// The shell's own mode, and a job that ends while stopped or in the
// background: whatever the program changed is put back, and nothing it did
// not change is touched.
TEST_F(TerminalJobsInBash, AJobEndingInTheBackgroundLeavesTheShellsMode) {
  {
    SCOPED_TRACE("SIGTTOU ignored, started in the background: it stops until fg");
    Bash bash;
    bash.type("sh -c 'trap \"\" TTOU; exec \"$0\" \"$@\"' " + command_line({sample_}) + " &");
    bash.type("sleep 0.5; jobs");
    ASSERT_TRUE(bash.shows("Stopped")) << bash.session().screen().text();
    const pid_t program = program_in(bash);
    bash.type("kill %1");
    ASSERT_TRUE(ended(program)) << bash.session().screen().text();
    ASSERT_TRUE(waited_job_ended_by_sigterm(bash));
    bash.type("stty -a | tr ' ' '\\n' | grep -x -e echo -e icanon | tr '\\n' ,; echo");
    EXPECT_TRUE(bash.shows("icanon,echo,")) << bash.session().screen().text();
  }
  {
    SCOPED_TRACE("stty tostop, Ctrl-Z, then kill %1");
    Bash bash;
    bash.type("stty tostop; " + command_line({sample_}));
    ASSERT_TRUE(bash.shows("Dialect")) << bash.session().raw();
    bash.session().press("\x1a");
    ASSERT_TRUE(bash.shows("Stopped")) << bash.session().screen().text();
    const pid_t program = program_in(bash);
    bash.type("kill %1");
    ASSERT_TRUE(ended(program)) << bash.session().screen().text();
    EXPECT_TRUE(waited_job_ended_by_sigterm(bash));
    EXPECT_TRUE(bash.session().screen().cursor_visible());
  }
  {
    SCOPED_TRACE("SIGSTOP, then SIGTERM and SIGCONT while the shell reads a line");
    Bash bash;
    // With tostop, the cursor shown again from the background would stop
    // the job, were SIGTTOU not held. Under qemu-user the emulator itself
    // is stopped by it, whatever the program holds: no tostop there.
    const bool emulated = kProgramEmulator[0] != '\0';
    bash.type(std::string(emulated ? "" : "stty tostop; ") + command_line({sample_}));
    ASSERT_TRUE(bash.shows("Dialect")) << bash.session().raw();
    ASSERT_TRUE(bash.session().wait_key_wait());
    const pid_t program = program_in(bash);
    ASSERT_GT(program, 0);
    kill(program, SIGSTOP);
    ASSERT_TRUE(bash.shows("Stopped")) << bash.session().screen().text();
    bash.type("true");  // the shell reads the next line in a mode of its own
    std::this_thread::sleep_for(300ms);
    const termios shells = bash.session().now();
    kill(program, SIGTERM);
    kill(program, SIGCONT);
    ASSERT_TRUE(ended(program));
    EXPECT_TRUE(same_settings(bash.session().now(), shells));
    EXPECT_TRUE(waited_job_ended_by_sigterm(bash));
  }
}

}  // namespace
}  // namespace hdrvue::testing
