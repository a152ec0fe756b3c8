// Catching what a report prints, for the tests and the fuzz targets.
#pragma once

#include <cstdio>
#include <string>

#include "console/output/output.h"

namespace hdrvue::testing {

// A new temporary file, open for reading and writing in binary mode, that
// goes away when it is closed.
FILE* temporary_stream();

// A stream that keeps what is written to it, one at a time.
FILE* open_capture();
// Closes the stream from open_capture() and returns what it kept.
std::string close_capture(FILE* sink);

// Runs `report` with the program's output going into a string, and returns it.
template <typename Report>
std::string capture_output(Report report) {
  FILE* sink = open_capture();
  output_to(sink);
  report();
  output_to(stdout);
  return close_capture(sink);
}

}  // namespace hdrvue::testing
