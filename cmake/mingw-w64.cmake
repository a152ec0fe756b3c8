# What the two MinGW-w64 toolchain files beside this one share: Debian's
# cross compilers for <processor>-w64-mingw32, the Windows headers and
# libraries under /usr/<processor>-w64-mingw32, and Wine to run what is
# built. The -posix compilers have the thread model that std::mutex, and so
# GoogleTest, needs. Each file that includes this one first names
#   CMAKE_SYSTEM_PROCESSOR  i686 or x86_64
#   HDRVUE_WINE_LOADER      Wine's loader of the program's own width
# and is then given to cmake as the toolchain file, with an absolute path:
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=$PWD/cmake/mingw-w64-x86_64.cmake
foreach(variable CMAKE_SYSTEM_PROCESSOR HDRVUE_WINE_LOADER)
  if(NOT ${variable})
    message(FATAL_ERROR "${CMAKE_CURRENT_LIST_FILE} is included by a toolchain file that sets ${variable}")
  endif()
endforeach()

set(CMAKE_SYSTEM_NAME Windows)
set(HDRVUE_MINGW_TRIPLET ${CMAKE_SYSTEM_PROCESSOR}-w64-mingw32)

set(CMAKE_C_COMPILER ${HDRVUE_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${HDRVUE_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${HDRVUE_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${HDRVUE_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR ${HDRVUE_WINE_LOADER})
