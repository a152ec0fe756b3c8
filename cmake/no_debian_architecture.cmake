# Read by cpack (through cpack_generators.cmake) for a build whose machine
# has no known Debian architecture and that nothing names one for (see
# debian_architecture.cmake): every generator but the Debian one works.
if(CPACK_GENERATOR STREQUAL "DEB")
  message(FATAL_ERROR "This build has no Debian architecture: configure it again with "
    "-DHDRVUE_DEBIAN_ARCHITECTURE=..., as `dpkg --print-architecture` says it on the "
    "machine the binary is for.")
endif()
