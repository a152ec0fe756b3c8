// Catching what a report prints, for the tests and the fuzz targets.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/output.h"

namespace hdrvue::testing {

// Runs `report` with the program's output going into a string, and returns it.
template <typename Report>
std::string capture_output(Report report) {
  char* text = nullptr;
  std::size_t length = 0;
  FILE* sink = open_memstream(&text, &length);
  output_to(sink);
  report();
  std::fclose(sink);
  output_to(stdout);
  std::string result(text, length);
  std::free(text);
  return result;
}

}  // namespace hdrvue::testing
