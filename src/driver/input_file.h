// Opening the named file for the reports.
#pragma once

#include <cstdio>

namespace hdrvue {

// Opens the file called `name` (UTF-8) for binary reading. Returns nullptr
// when it cannot be opened, and for a directory, which is not a file to
// report on whether or not the system lets it be opened.
FILE* open_input(const char* name);

}  // namespace hdrvue
