# Cross-compiling hdrvue for 64-bit little-endian MIPS Linux with the N64 ABI
# (Debian's mips64el) with Debian's g++-mips64el-linux-gnuabi64; its tests run
# under qemu-mips64el-static:
#   cmake -S . -B build-mips64el -DCMAKE_TOOLCHAIN_FILE=$PWD/cmake/mips64el-linux-gnuabi64.cmake
set(HDRVUE_DEBIAN_ARCHITECTURE mips64el)
set(HDRVUE_TRIPLET mips64el-linux-gnuabi64)
set(CMAKE_SYSTEM_PROCESSOR mips64)
set(HDRVUE_QEMU mips64el)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
