// The program as a Unix process, with the child set up first.
#pragma once

#include <string>
#include <vector>

#include "test_support.h"

namespace hdrvue::testing {

// The command that starts the hdrvue binary (or `binary`) with `arguments`:
// the binary itself, or the emulator and the binary when the tests run
// under one.
std::vector<std::string> program_command(const std::vector<std::string>& arguments,
                                         const char* binary = HDRVUE_BINARY);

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
