# Cross-compiling hdrvue for 32-bit little-endian MIPS Linux with the O32 ABI
# (Debian's mipsel) with Debian's g++-mipsel-linux-gnu; its tests run under
# qemu-mipsel-static:
#   cmake -S . -B build-mipsel -DCMAKE_TOOLCHAIN_FILE=$PWD/cmake/mipsel-linux-gnu.cmake
set(HDRVUE_DEBIAN_ARCHITECTURE mipsel)
set(HDRVUE_TRIPLET mipsel-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR mips)
set(HDRVUE_QEMU mipsel)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
