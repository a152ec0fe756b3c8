// The program as a Unix process, with the child set up first.
#pragma once

#include <string>
#include <vector>

#include "test_support.h"

namespace hdrvue::testing {

// run_program(), with `in_child` called in the child just before the
// program starts (to lower a limit, or to drop root's rights), and the
// program at `binary` when given.
RunResult run_program_with(const std::vector<std::string>& arguments, void (*in_child)(),
                           const char* stdout_path = nullptr, const char* binary = nullptr);

}  // namespace hdrvue::testing
