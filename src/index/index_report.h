// The index report: the file name, the index layout and its key expression.
#pragma once

#include <cstdio>

#include "report_outcome.h"

namespace hdrvue {

// Reads the layout and key expression of `index` and prints the three lines
// of the report, with `shown_name` (see make_shown_name()) as the file name,
// and returns printed. Whatever the file holds, the lines are printed; only
// when reading the file fails (not at its end) is nothing printed, and the
// outcome is unreadable.
ReportOutcome report_index(FILE* index, const char* shown_name);

}  // namespace hdrvue
