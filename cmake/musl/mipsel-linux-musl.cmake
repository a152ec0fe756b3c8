# hdrvue for 32-bit little-endian MIPS Linux (Debian's mipsel) linked against
# musl, built with Debian's g++-mipsel-linux-gnu; qemu-mipsel-static runs it:
#   cmake -S . -B build-musl-mipsel -DCMAKE_TOOLCHAIN_FILE=$PWD/cmake/musl/mipsel-linux-musl.cmake
set(HDRVUE_DEBIAN_ARCHITECTURE mipsel)
set(HDRVUE_TRIPLET mipsel-linux-gnu)
set(HDRVUE_MUSL_TRIPLET mipsel-linux-musl)
set(CMAKE_SYSTEM_PROCESSOR mips)
set(HDRVUE_QEMU mipsel)
include(${CMAKE_CURRENT_LIST_DIR}/../musl.cmake)
