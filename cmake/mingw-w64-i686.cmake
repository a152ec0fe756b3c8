# Cross-compiling hdrvue.exe for 32-bit Windows with MinGW-w64 on Debian
# (g++-mingw-w64-i686); its tests run under Wine's 32-bit loader (wine32):
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=$PWD/cmake/mingw-w64-i686.cmake
# The exe runs on 32-bit and 64-bit Windows alike.
set(CMAKE_SYSTEM_PROCESSOR i686)
# Wine's loader of the program's own width: the 64-bit loader would start a
# 32-bit program through start.exe, which then shares its console.
set(HDRVUE_WINE_LOADER /usr/lib/wine/wine)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
