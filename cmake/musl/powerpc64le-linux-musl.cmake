# hdrvue for 64-bit little-endian POWER Linux (Debian's ppc64el) linked
# against musl, built with Debian's g++-powerpc64le-linux-gnu;
# qemu-ppc64le-static runs it:
#   cmake -S . -B build-musl-ppc64el -DCMAKE_TOOLCHAIN_FILE=$PWD/cmake/musl/powerpc64le-linux-musl.cmake
set(HDRVUE_DEBIAN_ARCHITECTURE ppc64el)
set(HDRVUE_TRIPLET powerpc64le-linux-gnu)
set(HDRVUE_MUSL_TRIPLET powerpc64le-linux-musl)
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(HDRVUE_QEMU ppc64le)
include(${CMAKE_CURRENT_LIST_DIR}/../musl.cmake)
