# The hardening of a release binary (-DHDRVUE_HARDEN=ON, which
# tools/release.sh passes for every Linux build): what distributions give
# their own packages, each flag taken where the compiler and the target's C
# library support it, for the program's own targets (hdrvue_harden()).
#   position independent (CMake's POSITION_INDEPENDENT_CODE, where
#     check_pie_supported() says the linker makes PIE), and linked
#     -static-pie where the C library has rcrt1.o (glibc here on amd64,
#     arm64 and i386; musl on every architecture, linked so by
#     cmake/musl.cmake), otherwise -static at a fixed address (or -pie when
#     linked dynamically)
#   -z relro -z now          the relocated data read-only before main
#   -fstack-protector-strong
#   -D_FORTIFY_SOURCE=3      2 where the compiler and C library have no 3
#                            (musl has no fortified functions: nothing)
#   -fstack-clash-protection where the target has it
#   -fcf-protection=full     on x86, and -mbranch-protection=standard on
#                            64-bit ARM
#   -z pack-relative-relocs  the relocations of a static-pie as a bitmap
#                            (DT_RELR), which a start relocates in fewer
#                            instructions and pages than one entry each;
#                            glibc only
# Sets HDRVUE_STATIC_LINK_OPTION, the option that links the program
# statically: -static-pie or -static. Windows builds are left as they are:
# their linker sets the PE's own protections (ASLR, DEP) by default.
option(HDRVUE_HARDEN "Harden the binary as distributions harden theirs (static-pie where it links)" OFF)
set(HDRVUE_STATIC_LINK_OPTION -static)
set(hardening_compile_options "")
set(hardening_link_options "")
set(hardening_pie "")  # static, dynamic, or none

if(HDRVUE_HARDEN AND NOT WIN32)
  include(CheckCXXCompilerFlag)
  include(CheckCXXSourceCompiles)
  include(CheckLinkerFlag)
  include(CheckPIESupported)

  list(APPEND hardening_compile_options -fstack-protector-strong)
  check_cxx_compiler_flag(-fstack-clash-protection HDRVUE_HAS_STACK_CLASH_PROTECTION)
  if(HDRVUE_HAS_STACK_CLASH_PROTECTION)
    list(APPEND hardening_compile_options -fstack-clash-protection)
  endif()
  # The CPU's control-flow protection: x86's (CET: indirect branch tracking
  # and shadow stack), 64-bit ARM's (BTI and pointer authentication of the
  # return address). Where the C library's objects carry no mark of their
  # own, the linker leaves the program unmarked, and only the return
  # address signing, which needs no mark, is in force.
  check_cxx_compiler_flag(-fcf-protection=full HDRVUE_HAS_CF_PROTECTION)
  check_cxx_compiler_flag(-mbranch-protection=standard HDRVUE_HAS_BRANCH_PROTECTION)
  if(HDRVUE_HAS_CF_PROTECTION)
    list(APPEND hardening_compile_options -fcf-protection=full)
  elseif(HDRVUE_HAS_BRANCH_PROTECTION)
    list(APPEND hardening_compile_options -mbranch-protection=standard)
  endif()

  # glibc quietly takes a level above the one it knows as its highest, so
  # the level in force is asked of its headers.
  set(CMAKE_REQUIRED_FLAGS "-O2 -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=3")
  check_cxx_source_compiles([[
#include <cstring>
#if !defined(__USE_FORTIFY_LEVEL) || __USE_FORTIFY_LEVEL < 3
#error no _FORTIFY_SOURCE=3 here
#endif
int main() { return 0; }
]] HDRVUE_HAS_FORTIFY_SOURCE_3)
  unset(CMAKE_REQUIRED_FLAGS)
  # A compiler may define it already (Ubuntu's does), and so may CPPFLAGS:
  # the build's own level replaces it.
  if(HDRVUE_HAS_FORTIFY_SOURCE_3)
    list(APPEND hardening_compile_options -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=3)
  else()
    list(APPEND hardening_compile_options -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2)
  endif()

  list(APPEND hardening_link_options LINKER:-z,relro LINKER:-z,now)
  check_pie_supported(OUTPUT_VARIABLE pie_log LANGUAGES CXX)
  if(HDRVUE_MUSL)
    # cmake/musl.cmake links every program static-pie itself, and musl
    # 1.2.3's start does not apply packed relative relocations: a static-pie
    # linked with them crashes before main.
    set(HDRVUE_STATIC_LINK_OPTION "")
    set(hardening_pie static)
  elseif(HDRVUE_STATIC)
    set(CMAKE_REQUIRED_FLAGS ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
    check_linker_flag(CXX -static-pie HDRVUE_HAS_STATIC_PIE)
    unset(CMAKE_REQUIRED_FLAGS)
    if(HDRVUE_HAS_STATIC_PIE)
      set(HDRVUE_STATIC_LINK_OPTION -static-pie)
      set(hardening_pie static)
      check_linker_flag(CXX "-static-pie;LINKER:-z,pack-relative-relocs" HDRVUE_HAS_RELR)
      if(HDRVUE_HAS_RELR)
        list(APPEND hardening_link_options LINKER:-z,pack-relative-relocs)
      endif()
    endif()
  elseif(CMAKE_CXX_LINK_PIE_SUPPORTED)
    set(hardening_pie dynamic)
  else()
    message(WARNING "The linker cannot make a position independent executable: ${pie_log}")
  endif()
endif()

# Hardens `target`, one of the program's own. A library linked into the
# program is compiled as the program is (CMake's PIE option, not a shared
# library's -fPIC). Linked dynamically, the program is position independent
# as CMake makes it; linked -static-pie, it is compiled so, and the -pie
# that CMake would link it with would make it a dynamic PIE.
function(hdrvue_harden target)
  target_compile_options(${target} PRIVATE ${hardening_compile_options})
  target_link_options(${target} PRIVATE ${hardening_link_options})
  get_target_property(type ${target} TYPE)
  if(hardening_pie STREQUAL "dynamic" AND type STREQUAL "EXECUTABLE")
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  elseif(hardening_pie)
    target_compile_options(${target} PRIVATE ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
  endif()
endfunction()
