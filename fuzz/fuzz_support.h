// What both fuzz targets share: the fuzzer's bytes as a read stream, and a
// check that a report never holds a byte that could steer a terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "capture_output.h"
#include "console/text/safe_text.h"

namespace hdrvue::fuzzing {

// A read stream over the bytes; fmemopen() cannot open zero bytes, so an
// empty input reads /dev/null instead.
inline FILE* open_bytes(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return std::fopen("/dev/null", "rb");
  return fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
}

// Runs `report` with its output caught, then aborts unless the output is
// line feeds and text that the terminal rule lets through: no C0 control,
// DEL or C1 control, no malformed UTF-8, no character that hides. A zero
// byte, which would end the check early, is a control too.
template <typename Report>
void check_report(Report report) {
  const std::string out = testing::capture_output(report);
  const char* text = out.c_str();
  const char* end = text + out.size();
  while (text < end) {
    if (*text == '\n') {
      ++text;
      continue;
    }
    const std::size_t length = shown_length(text);
    if (length == 0) std::abort();
    text += length;
  }
}

}  // namespace hdrvue::fuzzing
