# hdrvue for 32-bit x86 Linux (Debian's i386) linked against musl, built with
# Debian's g++-i686-linux-gnu; qemu-i386-static runs it:
#   cmake -S . -B build-musl-i386 -DCMAKE_TOOLCHAIN_FILE=$PWD/cmake/musl/i386-linux-musl.cmake
set(HDRVUE_DEBIAN_ARCHITECTURE i386)
set(HDRVUE_TRIPLET i686-linux-gnu)
set(HDRVUE_MUSL_TRIPLET i386-linux-musl)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(HDRVUE_QEMU i386)
include(${CMAKE_CURRENT_LIST_DIR}/../musl.cmake)
