# hdrvue for 64-bit x86 Linux (Debian's amd64) linked against musl, built with
# Debian's g++ and Debian's musl-dev:
#   cmake -S . -B build-musl-amd64 -DCMAKE_TOOLCHAIN_FILE=$PWD/cmake/musl/x86_64-linux-musl.cmake
set(HDRVUE_DEBIAN_ARCHITECTURE amd64)
set(HDRVUE_TRIPLET x86_64-linux-gnu)
set(HDRVUE_MUSL_TRIPLET x86_64-linux-musl)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(HDRVUE_QEMU -)
include(${CMAKE_CURRENT_LIST_DIR}/../musl.cmake)
