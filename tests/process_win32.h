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
// reads when it is nullptr, and likewise `stderr_handle` as its standard
// error. `creation_flags` are CreateProcessW's: by default a detached
// process, with no console; CREATE_NO_WINDOW gives it a console of its own
// that no window shows.
RunResult run_program_to(const std::vector<std::string>& arguments, HANDLE stdout_handle,
                         DWORD creation_flags = DETACHED_PROCESS, HANDLE stderr_handle = nullptr);

// A file opened for writing as standard output of a program the test
// starts: inheritable, emptied first.
HANDLE output_file(const std::string& path);

}  // namespace hdrvue::testing
