# Files of any size on every POSIX system. On 32-bit Linux off_t has 32 bits
# unless _FILE_OFFSET_BITS is 64, and open() or fstat() then refuse a file of
# 2 GiB or more with EOVERFLOW; with it they are the 64-bit calls, as on
# 64-bit systems, where it changes nothing. glibc 2.34 and later offer a
# 64-bit time_t there too (_TIME_BITS=64, which needs the former), taken
# where it compiles. src/driver/input_file_posix.cc checks that off_t has
# 64 bits.
include(CheckCXXSourceCompiles)
add_compile_definitions(_FILE_OFFSET_BITS=64)
set(CMAKE_REQUIRED_DEFINITIONS -D_FILE_OFFSET_BITS=64 -D_TIME_BITS=64)
check_cxx_source_compiles([[
#include <ctime>
#if !defined(__GLIBC__) || __GLIBC__ < 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ < 34)
#error _TIME_BITS is glibc's, from 2.34 on
#endif
static_assert(sizeof(std::time_t) == 8, "a 64-bit time_t");
int main() { return 0; }
]] HDRVUE_TIME_BITS_64)
unset(CMAKE_REQUIRED_DEFINITIONS)
if(HDRVUE_TIME_BITS_64)
  add_compile_definitions(_TIME_BITS=64)
endif()
