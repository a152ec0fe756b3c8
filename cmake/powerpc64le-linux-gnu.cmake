# Cross-compiling hdrvue for 64-bit little-endian POWER Linux, POWER8 and
# later (Debian's ppc64el) with Debian's g++-powerpc64le-linux-gnu; its tests
# run under qemu-ppc64le-static:
#   cmake -S . -B build-ppc64el -DCMAKE_TOOLCHAIN_FILE=$PWD/cmake/powerpc64le-linux-gnu.cmake
set(HDRVUE_DEBIAN_ARCHITECTURE ppc64el)
set(HDRVUE_TRIPLET powerpc64le-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(HDRVUE_QEMU ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
