// Links only where GoogleTest was built with this standard library: its
// matchers take std::string, whose symbols differ between libstdc++ and
// libc++.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

TEST(GoogleTest, Links) { EXPECT_THAT(std::string("links"), ::testing::HasSubstr("ink")); }
