# Cross-compiling hdrvue.exe for 64-bit Windows with MinGW-w64 on Debian
# (g++-mingw-w64-x86-64); its tests run under Wine:
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=$PWD/cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_PROCESSOR x86_64)
# Wine's loader of the program's own width: with 32-bit Wine installed, plain
# `wine` starts a 64-bit program through start.exe, which then shares its
# console.
set(HDRVUE_WINE_LOADER /usr/lib/wine/wine64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
