#include "console/output/output.h"

#include <gtest/gtest.h>

#include <string>

#include "capture_output.h"

namespace hdrvue::testing {
namespace {

// Prints to a file keep their order and every byte, however they are made:
// short texts gathered before they are written, texts too long for that
// and formats the program's own formatter leaves to the C library.
TEST(Print, KeepsTheOrderOfEveryText) {
  const std::string long_name(5000, 'N');
  std::string many_lines;
  for (unsigned k = 1; k <= 300; ++k) {
    many_lines += "F" + std::to_string(k) + std::string(10 - std::to_string(k).size() - 1, ' ') +
                  "|" + std::string(5 - std::to_string(k).size(), ' ') + std::to_string(k) + "\n";
  }
  const struct {
    const char* what;
    void (*report)(const std::string& long_name);
    std::string expected;
  } cases[] = {
      {"lines past the size of one write",
       [](const std::string&) {
         for (unsigned k = 1; k <= 300; ++k) {
           const std::string name = "F" + std::to_string(k);
           print("%-*s|%5u\n", 10, name.c_str(), k);
         }
       },
       many_lines},
      {"a text longer than one write between short ones",
       [](const std::string& name) {
         print("\nbefore ");
         print("[%s]", name.c_str());
         print(" after\n");
       },
       "\nbefore [" + long_name + "] after\n"},
      {"a format left to the C library between short ones",
       [](const std::string&) {
         print("A%u", 1u);
         print("<%x>", 255u);
         print("B%u\n", 2u);
       },
       "A1<ff>B2\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(capture_output([&] { c.report(long_name); }), c.expected);
  }
}

}  // namespace
}  // namespace hdrvue::testing
