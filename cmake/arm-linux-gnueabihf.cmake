# Cross-compiling hdrvue for 32-bit ARM Linux with the hard-float ABI, ARMv7
# and later (Debian's armhf) with Debian's g++-arm-linux-gnueabihf; its tests
# run under qemu-arm-static:
#   cmake -S . -B build-armhf -DCMAKE_TOOLCHAIN_FILE=$PWD/cmake/arm-linux-gnueabihf.cmake
set(HDRVUE_DEBIAN_ARCHITECTURE armhf)
set(HDRVUE_TRIPLET arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(HDRVUE_QEMU arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
