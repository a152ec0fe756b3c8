// The two escape sequences for bold text, which the usage text writes
// around HDRVUE and filename.ext: a terminal, a file and a pipe get them as
// they are; on the Windows console, which may show them as characters, they
// become an attribute of the characters between them (output_device_win32.cc).
#pragma once

namespace hdrvue {

inline constexpr char kBoldOn[] = "\x1b[1m";
inline constexpr char kBoldOff[] = "\x1b[0m";

}  // namespace hdrvue
