#include "index/index_report.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "console/output/output.h"
#include "console/text/safe_text.h"
#include "index/index_kind.h"

namespace hdrvue {
namespace {

// Copies the key expression at `offset` of the `size` bytes read into
// `expression`: one line of at most kExpressionLength bytes, its line feed
// included, as a line read with a length limit gives it. A zero byte does
// not end the copy, but the expression as shown ends there.
void copy_expression(const std::uint8_t* block, std::size_t size, std::size_t offset,
                     char (&expression)[kExpressionLength + 1]) {
  std::size_t length = 0;
  while (length < kExpressionLength && offset + length < size) {
    const char byte = static_cast<char>(block[offset + length]);
    expression[length++] = byte;
    if (byte == '\n') break;
  }
  expression[length] = '\0';
}

}  // namespace

ReportOutcome report_index(FILE* index, const char* shown_name) {
  // A file that cannot seek (a pipe behind the name) has no layout to find.
  errno = 0;
  if (std::fseek(index, 0, SEEK_SET) != 0) return ReportOutcome::unreadable(errno);
  std::uint8_t block[kIndexBlockLength];
  const std::size_t size = std::fread(block, 1, sizeof block, index);
  if (std::ferror(index)) return ReportOutcome::unreadable(errno);

  const IndexKind kind = detect_index_kind(block, size);
  char expression[kExpressionLength + 1] = {};
  if (kind != IndexKind::unknown) {
    copy_expression(block, size, expression_offset(kind), expression);
  }

  print("\n\n        Filename : %s", shown_name);
  print("\n            Type : %s", index_kind_name(kind));
  upper_case(expression);
  make_terminal_safe(expression);
  print("\nIndex Expression : %s\n\n", expression);
  return ReportOutcome::printed();
}

}  // namespace hdrvue
