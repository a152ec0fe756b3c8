# hdrvue for 32-bit ARM Linux with the soft-float ABI (Debian's armel) linked
# against musl, built with Debian's g++-arm-linux-gnueabi; qemu-arm-static
# runs it:
#   cmake -S . -B build-musl-armel -DCMAKE_TOOLCHAIN_FILE=$PWD/cmake/musl/arm-linux-musleabi.cmake
set(HDRVUE_DEBIAN_ARCHITECTURE armel)
set(HDRVUE_TRIPLET arm-linux-gnueabi)
set(HDRVUE_MUSL_TRIPLET arm-linux-musleabi)
set(CMAKE_SYSTEM_PROCESSOR armv5tel)
set(HDRVUE_QEMU arm)
include(${CMAKE_CURRENT_LIST_DIR}/../musl.cmake)
