// libFuzzer target: the index report on any bytes. The first byte, when
// there is one, says how many of the following bytes form the file name.
#include <cstring>
#include <string>

#include "console/text/safe_text.h"
#include "fuzz_support.h"
#include "index/index_report.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace hdrvue;
  std::size_t name_length = size > 0 ? data[0] % 32 : 0;
  if (name_length + 1 > size) name_length = 0;
  std::string name = "x.ntx";
  if (name_length > 0) {
    name.assign(reinterpret_cast<const char*>(data + 1), name_length);
    name.resize(std::strlen(name.c_str()));  // a name ends at its first zero byte
  }
  const std::size_t skip = size > 0 ? 1 + name_length : 0;
  FILE* index = fuzzing::open_bytes(data + skip, size - skip);
  make_shown_name(name.data());  // as the driver hands it over
  fuzzing::check_report([&] { report_index(index, name.c_str()); });
  std::fclose(index);
  return 0;
}
