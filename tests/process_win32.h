// The program as a Windows process, with standard output of the test's
// choosing.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace hdrvue::testing {

// Runs the hdrvue binary as run_program() does, with `stdout_handle` (made
// inheritable by the caller) as its standard output, or a pipe the test
// reads when it is nullptr.
RunResult run_program_to(const std::vector<std::string>& arguments, HANDLE stdout_handle);

}  // namespace hdrvue::testing
