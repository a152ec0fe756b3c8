# The Debian architecture of the .deb: the machine the binary is built for,
# never the one building it. CPack's own guess is the build machine's
# `dpkg --print-architecture`, whatever the compiler builds for, and
# CMAKE_SYSTEM_PROCESSOR cannot tell armhf from armel. A cross toolchain file
# names the architecture (HDRVUE_DEBIAN_ARCHITECTURE); otherwise the
# compiler's multiarch tuple (CMAKE_LIBRARY_ARCHITECTURE) gives it, and
# -DHDRVUE_DEBIAN_ARCHITECTURE=... names one that this table lacks. When the
# two are known and disagree, configuring fails. A build for a machine of no
# known architecture (a port outside the table, such as powerpc64, x32 or
# loong64, or a system that is not Debian's) builds and installs as any
# other but makes no .deb: configuring warns, and `cpack -G DEB` fails.
set(HDRVUE_MULTIARCH_TUPLES
    x86_64-linux-gnu=amd64 aarch64-linux-gnu=arm64 i386-linux-gnu=i386
    arm-linux-gnueabihf=armhf arm-linux-gnueabi=armel powerpc64le-linux-gnu=ppc64el
    s390x-linux-gnu=s390x riscv64-linux-gnu=riscv64 mips64el-linux-gnuabi64=mips64el
    mipsel-linux-gnu=mipsel)

set(tuple_architecture "")
foreach(entry IN LISTS HDRVUE_MULTIARCH_TUPLES)
  if(entry MATCHES "^([^=]+)=(.+)$" AND CMAKE_LIBRARY_ARCHITECTURE STREQUAL CMAKE_MATCH_1)
    set(tuple_architecture ${CMAKE_MATCH_2})
  endif()
endforeach()

if(HDRVUE_DEBIAN_ARCHITECTURE)
  if(tuple_architecture AND NOT tuple_architecture STREQUAL HDRVUE_DEBIAN_ARCHITECTURE)
    message(FATAL_ERROR "The build is for Debian architecture ${HDRVUE_DEBIAN_ARCHITECTURE}, "
      "but ${CMAKE_CXX_COMPILER} builds for ${CMAKE_LIBRARY_ARCHITECTURE} (${tuple_architecture}).")
  endif()
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${HDRVUE_DEBIAN_ARCHITECTURE})
elseif(tuple_architecture)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${tuple_architecture})
else()
  if(CMAKE_LIBRARY_ARCHITECTURE OR CMAKE_CROSSCOMPILING)
    message(WARNING "No Debian architecture is known for the machine ${CMAKE_CXX_COMPILER} "
      "builds for (multiarch tuple \"${CMAKE_LIBRARY_ARCHITECTURE}\", processor "
      "${CMAKE_SYSTEM_PROCESSOR}): hdrvue builds, but `cpack -G DEB` makes no .deb unless "
      "-DHDRVUE_DEBIAN_ARCHITECTURE=... names it, as `dpkg --print-architecture` says it "
      "on such a machine.")
  endif()
  # Read by cpack (cpack_generators.cmake), which then refuses to make a
  # .deb of unknown architecture.
  set(CPACK_HDRVUE_NO_DEBIAN_ARCHITECTURE ON)
endif()
