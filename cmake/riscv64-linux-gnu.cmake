# Cross-compiling hdrvue for 64-bit RISC-V Linux (Debian's riscv64) with
# Debian's g++-riscv64-linux-gnu; its tests run under qemu-riscv64-static:
#   cmake -S . -B build-riscv64 -DCMAKE_TOOLCHAIN_FILE=$PWD/cmake/riscv64-linux-gnu.cmake
set(HDRVUE_DEBIAN_ARCHITECTURE riscv64)
set(HDRVUE_TRIPLET riscv64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(HDRVUE_QEMU riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
