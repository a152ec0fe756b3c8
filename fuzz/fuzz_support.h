// What both fuzz targets share: the fuzzer's bytes as a read stream, and a
// check that a report never holds a byte that could steer a terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "capture_output.h"

namespace hdrvue::fuzzing {

// A read stream over the bytes; fmemopen() cannot open zero bytes, so an
// empty input reads /dev/null instead.
inline FILE* open_bytes(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return std::fopen("/dev/null", "rb");
  return fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
}

// Runs `report` with its output caught, then aborts if the output holds a
// control byte other than the line feed, or DEL.
template <typename Report>
void check_report(Report report) {
  for (const char ch : testing::capture_output(report)) {
    const unsigned char byte = static_cast<unsigned char>(ch);
    if ((byte < 0x20 && byte != '\n') || byte == 0x7F) std::abort();
  }
}

}  // namespace hdrvue::fuzzing
