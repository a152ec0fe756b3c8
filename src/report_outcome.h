// How a report ended, the same for the table and the index report, so that
// the program ends every run the same way.
#pragma once

#include <cerrno>

namespace hdrvue {

struct ReportOutcome {
  enum class Ending {
    printed,      // the report is on standard output
    not_a_table,  // the table's first byte is no signature; nothing printed
    unreadable,   // a read or seek failed (not at the end); nothing printed
  };
  Ending ending;
  int error;  // the errno, for Ending::unreadable; 0 otherwise

  static constexpr ReportOutcome printed() { return {Ending::printed, 0}; }
  static constexpr ReportOutcome not_a_table() { return {Ending::not_a_table, 0}; }
  // `error` is the errno of the failure; a failure that set none is EIO.
  static constexpr ReportOutcome unreadable(int error) {
    return {Ending::unreadable, error != 0 ? error : EIO};
  }
};

}  // namespace hdrvue
