# Cross-compiling hdrvue for IBM Z Linux, big-endian (Debian's s390x) with
# Debian's g++-s390x-linux-gnu; its tests run under qemu-s390x-static:
#   cmake -S . -B build-s390x -DCMAKE_TOOLCHAIN_FILE=$PWD/cmake/s390x-linux-gnu.cmake
set(HDRVUE_DEBIAN_ARCHITECTURE s390x)
set(HDRVUE_TRIPLET s390x-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(HDRVUE_QEMU s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
