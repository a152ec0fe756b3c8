# Cross-compiling hdrvue for 32-bit ARM Linux with the soft-float ABI, ARMv5TE
# and later (Debian's armel) with Debian's g++-arm-linux-gnueabi; its tests
# run under qemu-arm-static:
#   cmake -S . -B build-armel -DCMAKE_TOOLCHAIN_FILE=$PWD/cmake/arm-linux-gnueabi.cmake
set(HDRVUE_DEBIAN_ARCHITECTURE armel)
set(HDRVUE_TRIPLET arm-linux-gnueabi)
set(CMAKE_SYSTEM_PROCESSOR armv5tel)
set(HDRVUE_QEMU arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
