# What the musl toolchain files in cmake/musl/ share: hdrvue built by
# Debian's GCC (g++ for amd64, g++-<triplet> for the others) with
# libstdc++'s headers and musl's C library in place of glibc, linked
# static-pie with musl's start files. The release's Linux binaries are made
# so (tools/release.sh). Each file that includes this one first names
#   HDRVUE_DEBIAN_ARCHITECTURE  the Debian architecture, for the .deb
#   HDRVUE_TRIPLET              the GNU triplet of the compilers
#   HDRVUE_MUSL_TRIPLET         musl's name for the target, the folder of
#                               musl-dev's headers and libraries
#   CMAKE_SYSTEM_PROCESSOR      what `uname -m` says on such a machine
#   HDRVUE_QEMU                 qemu-<this>-static runs the binary ("-"
#                               where the build machine runs it itself)
# and is then given to cmake as the toolchain file, with an absolute path:
#   cmake -S . -B build-musl -DCMAKE_TOOLCHAIN_FILE=$PWD/cmake/musl/x86_64-linux-musl.cmake
# musl comes from Debian's musl-dev of that architecture: the one installed
# (/usr/lib/<musl triplet>/libc.a, as musl-dev:amd64 installs it on amd64),
# or else unpacked into the build folder by tools/musl_dev.sh; or from the
# folder -DHDRVUE_MUSL_ROOT=... names, which holds usr/include/<musl
# triplet> and usr/lib/<musl triplet>.
#
# GoogleTest cannot be linked against musl here, so a musl build has no
# tests of its own: the tests of a glibc build run the musl binary instead
# of their own (HDRVUE_PROGRAM, see tests/CMakeLists.txt).
foreach(variable HDRVUE_DEBIAN_ARCHITECTURE HDRVUE_TRIPLET HDRVUE_MUSL_TRIPLET CMAKE_SYSTEM_PROCESSOR
        HDRVUE_QEMU)
  if(NOT ${variable})
    message(FATAL_ERROR "${CMAKE_CURRENT_LIST_FILE} is included by a toolchain file that sets ${variable}")
  endif()
endforeach()

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${HDRVUE_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${HDRVUE_TRIPLET}-g++)
set(HDRVUE_MUSL ON)
set(HDRVUE_STATIC ON CACHE BOOL "Link hdrvue statically, which starts faster")
set(HDRVUE_HARDEN ON CACHE BOOL "Harden the binary as distributions harden theirs")
set(BUILD_TESTING OFF CACHE BOOL "Build the tests (GoogleTest does not link against musl)")
if(NOT HDRVUE_QEMU STREQUAL "-")
  set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/qemu-${HDRVUE_QEMU}-static)
endif()

# The musl-dev to build with. try_compile() projects (the compiler checks,
# the hardening checks) read this file again in a folder of their own: they
# are handed the folder found here.
if(NOT HDRVUE_MUSL_ROOT)
  if(EXISTS /usr/lib/${HDRVUE_MUSL_TRIPLET}/libc.a)
    set(root /)
  else()
    set(root ${CMAKE_BINARY_DIR}/musl-dev/${HDRVUE_DEBIAN_ARCHITECTURE})
    execute_process(COMMAND ${CMAKE_CURRENT_LIST_DIR}/../tools/musl_dev.sh ${CMAKE_BINARY_DIR}/musl-dev
                            ${HDRVUE_DEBIAN_ARCHITECTURE}
                    RESULT_VARIABLE fetched)
    if(NOT fetched EQUAL 0)
      message(FATAL_ERROR "No musl-dev for ${HDRVUE_DEBIAN_ARCHITECTURE}: install musl-dev:"
        "${HDRVUE_DEBIAN_ARCHITECTURE}, or name an unpacked one with -DHDRVUE_MUSL_ROOT=...")
    endif()
  endif()
  set(HDRVUE_MUSL_ROOT ${root} CACHE PATH "The folder that holds musl-dev's usr/include and usr/lib")
endif()
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES HDRVUE_MUSL_ROOT)
string(REGEX REPLACE "/$" "" musl_root "${HDRVUE_MUSL_ROOT}")
set(musl_include ${musl_root}/usr/include/${HDRVUE_MUSL_TRIPLET})
set(musl_lib ${musl_root}/usr/lib/${HDRVUE_MUSL_TRIPLET})
foreach(file ${musl_include}/stdio.h ${musl_lib}/libc.a ${musl_lib}/rcrt1.o)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "${HDRVUE_MUSL_ROOT} is not musl-dev for ${HDRVUE_MUSL_TRIPLET}: it lacks ${file}")
  endif()
endforeach()

# The include folders: libstdc++'s (its own, its target's, backward) and
# GCC's, in the order the compiler searches them, which the compiler lists
# up to GCC's own; then musl's in place of glibc's. libstdc++'s
# os_defines.h asks glibc's version with __GLIBC_PREREQ: none here.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=include
                OUTPUT_VARIABLE gcc_include OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -xc++ -E -v /dev/null
                OUTPUT_QUIET ERROR_VARIABLE search RESULT_VARIABLE searched)
if(NOT searched EQUAL 0 OR NOT search MATCHES "<\\.\\.\\.> search starts here:\n(.*)\nEnd of search list")
  message(FATAL_ERROR "${CMAKE_CXX_COMPILER} did not list its include folders")
endif()
string(REPLACE "\n" ";" search "${CMAKE_MATCH_1}")
set(musl_compile -nostdinc)
set(gcc_include_found FALSE)
foreach(folder IN LISTS search)
  string(STRIP "${folder}" folder)
  get_filename_component(folder "${folder}" REALPATH)
  if(NOT gcc_include_found)
    list(APPEND musl_compile -isystem ${folder})
  endif()
  get_filename_component(gcc_real "${gcc_include}" REALPATH)
  if(folder STREQUAL gcc_real)
    set(gcc_include_found TRUE)
  endif()
endforeach()
if(NOT gcc_include_found)
  message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not search its own ${gcc_include}")
endif()
list(APPEND musl_compile -isystem ${musl_include} "'-D__GLIBC_PREREQ(major,minor)=0'" -fPIE)
list(JOIN musl_compile " " musl_compile)

# Linked as GCC links a static-pie (-static -pie --no-dynamic-linker -z
# text), said to the linker itself: Debian's GCC for 32-bit ARM and MIPS
# takes -static-pie but makes a dynamic PIE with glibc's loader, and drops
# -pie from -static -pie. musl's start files (rcrt1.o relocates the
# program) go around GCC's crtbeginS.o and crtendS.o, and libgcc fills in
# what the compiler calls (64-bit division on 32-bit machines).
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=crtbeginS.o
                OUTPUT_VARIABLE crtbegin OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=crtendS.o
                OUTPUT_VARIABLE crtend OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-libgcc-file-name
                OUTPUT_VARIABLE libgcc OUTPUT_STRIP_TRAILING_WHITESPACE)
set(musl_link_start "-nostdlib -static -Wl,-pie,--no-dynamic-linker,-z,text ${musl_lib}/rcrt1.o ${musl_lib}/crti.o ${crtbegin}")
set(musl_link_end "${musl_lib}/libc.a ${libgcc} ${musl_lib}/libc.a ${crtend} ${musl_lib}/crtn.o")

# Every C++ compile and every link of an executable, whatever flags the build is
# given (tools/release.sh passes its own CMAKE_CXX_FLAGS).
set(CMAKE_CXX_COMPILE_OBJECT
    "<CMAKE_CXX_COMPILER> ${musl_compile} <DEFINES> <INCLUDES> <FLAGS> -o <OBJECT> -c <SOURCE>")
set(CMAKE_CXX_LINK_EXECUTABLE
    "<CMAKE_CXX_COMPILER> <FLAGS> <CMAKE_CXX_LINK_FLAGS> <LINK_FLAGS> ${musl_link_start} <OBJECTS> -o <TARGET> <LINK_LIBRARIES> ${musl_link_end}")

set(CMAKE_FIND_ROOT_PATH ${HDRVUE_MUSL_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
