// Tables and indexes larger than 32-bit offsets reach, as sparse files: the
// program reads only their headers, so each must report what its header
// says, exactly as a small file does. On 32-bit Linux this needs a 64-bit
// off_t; without one, open() or fstat() refuse such a file with EOVERFLOW.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "test_support.h"

namespace hdrvue::testing {
namespace {

constexpr std::uintmax_t kGiB = std::uintmax_t{1} << 30;

TEST(LargeFile, TablesAndIndexesPast2And4GiBReport) {
  TempDir dir;
  const std::string index_out = "\n\n        Filename : " + upper_cased(dir.path()) +
                                "/{NAME}\n            Type : Clip\nIndex Expression : "
                                "ORDERS->CUSTOMER\n\n";
  struct Case {
    const char* name;
    Bytes header;
    std::uintmax_t size;
    std::string out;
  };
  const Case cases[] = {
      // Past what a signed 32-bit offset holds.
      {"orders3g.dbf", sample_table(), 3 * kGiB, kSampleReport},
      {"orders3g.ntx", index_image(1024, 22, "ORDERS->CUSTOMER"), 3 * kGiB, index_out},
      // Past what any 32-bit offset holds, and not a multiple of 4 GiB:
      // the size cut to 32 bits would be 1 GiB and some bytes.
      {"orders5g.dbf", sample_table(), 5 * kGiB + 12345, kSampleReport},
      {"orders5g.ntx", index_image(1024, 22, "ORDERS->CUSTOMER"), 5 * kGiB + 12345, index_out},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.write(c.name, c.header);
    std::filesystem::resize_file(path, c.size);  // a hole after the header
    const RunResult run = run_program({path});
    std::string expected = c.out;
    if (const std::size_t at = expected.find("{NAME}"); at != std::string::npos) {
      expected.replace(at, 6, upper_cased(c.name));
    }
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
  }
}

}  // namespace
}  // namespace hdrvue::testing
