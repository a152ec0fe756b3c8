# hdrvue for 64-bit little-endian MIPS Linux, N64 ABI (Debian's mips64el)
# linked against musl, built with Debian's g++-mips64el-linux-gnuabi64;
# qemu-mips64el-static runs it:
#   cmake -S . -B build-musl-mips64el -DCMAKE_TOOLCHAIN_FILE=$PWD/cmake/musl/mips64el-linux-musl.cmake
set(HDRVUE_DEBIAN_ARCHITECTURE mips64el)
set(HDRVUE_TRIPLET mips64el-linux-gnuabi64)
set(HDRVUE_MUSL_TRIPLET mips64el-linux-musl)
set(CMAKE_SYSTEM_PROCESSOR mips64)
set(HDRVUE_QEMU mips64el)
include(${CMAKE_CURRENT_LIST_DIR}/../musl.cmake)
