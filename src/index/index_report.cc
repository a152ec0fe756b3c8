#include "index/index_report.h"

#include <cerrno>

#include "console/output/output.h"
#include "console/text/safe_text.h"
#include "index/index_kind.h"

namespace hdrvue {

ReportOutcome report_index(FILE* index, const char* shown_name) {
  // Every test seeks; a file that refuses to (a pipe behind the name) has
  // no layout to find.
  errno = 0;
  if (std::fseek(index, 0, SEEK_SET) != 0) return ReportOutcome::unreadable(errno);
  const IndexKind kind = detect_index_kind(index);

  // One line of at most 99 bytes, its line feed included. A zero byte does
  // not stop the reading, but the expression as shown ends there.
  char expression[kExpressionLength + 1] = {};
  if (kind != IndexKind::unknown) {
    std::fseek(index, expression_offset(kind), SEEK_SET);
    if (std::fgets(expression, sizeof expression, index) == nullptr) expression[0] = '\0';
  }
  // A failing disk fails every read the same way, so errno still tells why.
  if (std::ferror(index)) return ReportOutcome::unreadable(errno);

  print("\n\n        Filename : %s", shown_name);
  print("\n            Type : %s", index_kind_name(kind));
  upper_case(expression);
  make_terminal_safe(expression);
  print("\nIndex Expression : %s\n\n", expression);
  return ReportOutcome::printed();
}

}  // namespace hdrvue
