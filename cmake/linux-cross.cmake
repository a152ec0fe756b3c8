# What the Linux cross toolchain files beside this one share: Debian's cross
# compiler for a GNU triplet (g++-<triplet>), the target's C library under
# /usr/<triplet> (which the compiler's package brings), and qemu-user
# (qemu-user-static) to run what is built. Each file that includes this one
# first names
#   HDRVUE_DEBIAN_ARCHITECTURE  the Debian architecture, for the .deb
#   HDRVUE_TRIPLET              the GNU triplet of the compilers
#   CMAKE_SYSTEM_PROCESSOR      what `uname -m` says on such a machine
#   HDRVUE_QEMU                 qemu-<this>-static runs its programs
# and is then given to cmake as the toolchain file, with an absolute path:
#   cmake -S . -B build-armhf -DCMAKE_TOOLCHAIN_FILE=$PWD/cmake/arm-linux-gnueabihf.cmake
# hdrvue is linked statically unless -DHDRVUE_STATIC=OFF is given, so its
# binary runs on any Linux of that architecture, and its tests under a bare
# qemu-user, which has no loader of the target to start a dynamic program.
foreach(variable HDRVUE_DEBIAN_ARCHITECTURE HDRVUE_TRIPLET CMAKE_SYSTEM_PROCESSOR HDRVUE_QEMU)
  if(NOT ${variable})
    message(FATAL_ERROR "${CMAKE_CURRENT_LIST_FILE} is included by a toolchain file that sets ${variable}")
  endif()
endforeach()

set(HDRVUE_STATIC ON CACHE BOOL "Link hdrvue statically, which starts faster")

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${HDRVUE_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${HDRVUE_TRIPLET}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${HDRVUE_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The tests, also those linked dynamically, find the target's C library
# under -L. LD_LIBRARY_PATH puts the cross one first: where the machine has
# the architecture as a foreign one (i386 for Wine), -L alone lets the cross
# dynamic loader take the machine's own libc.so.6 of another build, and every
# child of fork() hangs in it.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-${HDRVUE_QEMU}-static -L /usr/${HDRVUE_TRIPLET}
    -E LD_LIBRARY_PATH=/usr/${HDRVUE_TRIPLET}/lib)
