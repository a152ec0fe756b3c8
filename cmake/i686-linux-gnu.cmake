# Cross-compiling hdrvue for 32-bit x86 Linux (Debian's i386) with Debian's
# g++-i686-linux-gnu; its tests run under qemu-i386-static:
#   cmake -S . -B build-i386 -DCMAKE_TOOLCHAIN_FILE=$PWD/cmake/i686-linux-gnu.cmake
set(HDRVUE_DEBIAN_ARCHITECTURE i386)
set(HDRVUE_TRIPLET i686-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(HDRVUE_QEMU i386)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
