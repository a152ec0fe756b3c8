# hdrvue for 32-bit ARM Linux with the hard-float ABI (Debian's armhf) linked
# against musl, built with Debian's g++-arm-linux-gnueabihf; qemu-arm-static
# runs it:
#   cmake -S . -B build-musl-armhf -DCMAKE_TOOLCHAIN_FILE=$PWD/cmake/musl/arm-linux-musleabihf.cmake
set(HDRVUE_DEBIAN_ARCHITECTURE armhf)
set(HDRVUE_TRIPLET arm-linux-gnueabihf)
set(HDRVUE_MUSL_TRIPLET arm-linux-musleabihf)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(HDRVUE_QEMU arm)
include(${CMAKE_CURRENT_LIST_DIR}/../musl.cmake)
