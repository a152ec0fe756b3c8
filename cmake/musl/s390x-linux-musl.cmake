# hdrvue for 64-bit IBM Z Linux (Debian's s390x) linked against musl, built
# with Debian's g++-s390x-linux-gnu; qemu-s390x-static runs it:
#   cmake -S . -B build-musl-s390x -DCMAKE_TOOLCHAIN_FILE=$PWD/cmake/musl/s390x-linux-musl.cmake
set(HDRVUE_DEBIAN_ARCHITECTURE s390x)
set(HDRVUE_TRIPLET s390x-linux-gnu)
set(HDRVUE_MUSL_TRIPLET s390x-linux-musl)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(HDRVUE_QEMU s390x)
include(${CMAKE_CURRENT_LIST_DIR}/../musl.cmake)
