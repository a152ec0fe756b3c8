// The index report: the file name, the index layout and its key expression.
#pragma once

#include <cstdio>

namespace hdrvue {

// The longest key expression shown, in bytes.
inline constexpr int kExpressionLength = 99;

// Reads the layout and key expression of `index` and prints the three lines
// of the report, with `name_copy` (upper-cased in place) as the file name.
// Nothing is refused: whatever the file holds, the lines are printed.
void report_index(FILE* index, char* name_copy);

}  // namespace hdrvue
