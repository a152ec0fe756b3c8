// The clock arithmetic of the escape-sequence timeout, at the edges of a
// second, where a carry that is lost makes 50 ms into 1.05 s.
#include "console/terminal/key_time_posix.h"

#include <gtest/gtest.h>

namespace hdrvue {
namespace {

TEST(KeyTime, NanosecondsBetweenCarriesAcrossSeconds) {
  const struct {
    timespec start, end;
    long long expected;
  } cases[] = {
      {{5, 960'000'000}, {6, 10'000'000}, 50'000'000},
      {{5, 999'999'999}, {6, 0}, 1},
      {{5, 0}, {5, 50'000'000}, 50'000'000},
      {{6, 10'000'000}, {5, 960'000'000}, -50'000'000},
      {{0, 0}, {3, 500'000'000}, 3'500'000'000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.start.tv_sec) + "." + std::to_string(c.start.tv_nsec));
    EXPECT_EQ(nanoseconds_between(c.start, c.end), c.expected);
  }
}

TEST(KeyTime, TimespecOfKeepsNanosecondsBelowASecond) {
  const struct {
    long long nanoseconds;
    time_t seconds;
    long rest;
  } cases[] = {
      {kKeyTailNanoseconds, 0, 50'000'000},
      {999'999'999, 0, 999'999'999},
      {1'000'000'000, 1, 0},
      {2'050'000'000, 2, 50'000'000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nanoseconds);
    const timespec time = timespec_of(c.nanoseconds);
    EXPECT_EQ(time.tv_sec, c.seconds);
    EXPECT_EQ(time.tv_nsec, c.rest);
  }
}

}  // namespace
}  // namespace hdrvue
