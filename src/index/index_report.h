// The index report: the file name, the index layout and its key expression.
#pragma once

#include <cstdio>

#include "driver/report_outcome.h"

namespace hdrvue {

// The longest key expression shown, in bytes.
inline constexpr int kExpressionLength = 99;

// Reads the layout and key expression of `index` and prints the three lines
// of the report, with `shown_name` (see make_shown_name()) as the file name,
// and returns printed. Whatever the file holds, the lines are printed; only
// when reading the file fails (not at its end) is nothing printed, and the
// outcome is unreadable.
ReportOutcome print_index_report(FILE* index, const char* shown_name);

// print_index_report(), or, when the file cannot be read, the refusal and the
// end of the program with status 1.
void report_index(FILE* index, const char* shown_name);

}  // namespace hdrvue
