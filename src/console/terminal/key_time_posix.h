// The clock arithmetic of a key press's escape-sequence timeout: how long
// the rest of a key press may take to follow its first byte.
#pragma once

#include <time.h>

#include "console/terminal/terminal.h"

namespace hdrvue {

// Every byte that arrives within this time after a key press's first byte
// belongs to the same key press.
constexpr long long kKeyTailNanoseconds = kKeyTailMilliseconds * 1000LL * 1000;

constexpr long long kNanosecondsPerSecond = 1000LL * 1000 * 1000;

// The time from `start` to `end`, in nanoseconds; negative when `end` comes
// first.
constexpr long long nanoseconds_between(const timespec& start, const timespec& end) {
  return (static_cast<long long>(end.tv_sec) - start.tv_sec) * kNanosecondsPerSecond +
         (static_cast<long long>(end.tv_nsec) - start.tv_nsec);
}

// A length of time of `nanoseconds` (not negative) as a timespec, its
// nanoseconds below one second.
constexpr timespec timespec_of(long long nanoseconds) {
  timespec time = {};
  time.tv_sec = static_cast<time_t>(nanoseconds / kNanosecondsPerSecond);
  time.tv_nsec = static_cast<long>(nanoseconds % kNanosecondsPerSecond);
  return time;
}

}  // namespace hdrvue
