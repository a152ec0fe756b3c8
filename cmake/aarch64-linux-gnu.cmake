# Cross-compiling hdrvue for 64-bit ARM Linux (Debian's arm64) with Debian's
# g++-aarch64-linux-gnu; its tests run under qemu-aarch64-static:
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=$PWD/cmake/aarch64-linux-gnu.cmake
set(HDRVUE_DEBIAN_ARCHITECTURE arm64)
set(HDRVUE_TRIPLET aarch64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(HDRVUE_QEMU aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
