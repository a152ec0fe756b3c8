// The program as a Unix process, with the child set up first.
#pragma once

#include <string>
#include <vector>

#include "test_support.h"

namespace hdrvue::testing {

// The hdrvue binary the tests start: the build's own, or one built
// elsewhere that the build names (HDRVUE_PROGRAM in tests/CMakeLists.txt,
// such as a release's binary linked against musl).
extern const char* const kProgram;
// What starts it: "" where it runs as it is, or the emulator (qemu-user)
// of a program for another machine.
extern const char* const kProgramEmulator;
// Whether it is linked statically, and so needs no descriptor of its own to
// load libraries before it runs.
extern const bool kProgramIsStatic;
// Whether its C library is glibc, which reads the locales that localedef
// makes (LOCPATH).
extern const bool kProgramHasGlibc;
// Whether a real-time signal the tests send reaches the program as that
// signal: not where the program alone runs under qemu-user, which passes
// the host's on to it as others, and its first ones not at all.
extern const bool kProgramGetsRealTimeSignalsAsSent;

// The command that starts the hdrvue binary (or `binary`) with `arguments`:
// the binary itself, or the emulator and the binary when it runs under one.
std::vector<std::string> program_command(const std::vector<std::string>& arguments,
                                         const char* binary = kProgram);

// run_program(), with `in_child` called in the child just before the
// program starts (to lower a limit, or to drop root's rights), and the
// program at `binary` when given.
RunResult run_program_with(const std::vector<std::string>& arguments, void (*in_child)(),
                           const char* stdout_path = nullptr, const char* binary = nullptr);

// run_program() with the locale variables (LC_ALL, LC_CTYPE, LANG, LOCPATH)
// taken out of the environment and `environment` ("NAME=value") added.
RunResult run_program_in(const std::vector<std::string>& arguments,
                         const std::vector<std::string>& environment);

}  // namespace hdrvue::testing
