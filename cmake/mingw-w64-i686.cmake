# Cross-compiling hdrvue.exe for 32-bit Windows with MinGW-w64 on Debian:
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=$PWD/cmake/mingw-w64-i686.cmake
# The -posix compilers have the thread model that std::mutex, and so
# GoogleTest, needs. The exe runs on 32-bit and 64-bit Windows alike. Tests
# run under Wine's 32-bit loader (wine32).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Wine's loader of the program's own width: the 64-bit loader would start a
# 32-bit program through start.exe, which then shares its console.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine)
