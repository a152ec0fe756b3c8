# hdrvue for 64-bit ARM Linux (Debian's arm64) linked against musl, built with
# Debian's g++-aarch64-linux-gnu; qemu-aarch64-static runs it:
#   cmake -S . -B build-musl-arm64 -DCMAKE_TOOLCHAIN_FILE=$PWD/cmake/musl/aarch64-linux-musl.cmake
set(HDRVUE_DEBIAN_ARCHITECTURE arm64)
set(HDRVUE_TRIPLET aarch64-linux-gnu)
set(HDRVUE_MUSL_TRIPLET aarch64-linux-musl)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(HDRVUE_QEMU aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/../musl.cmake)
