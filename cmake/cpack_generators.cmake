# Read by cpack for each generator it runs (CPACK_PROJECT_CONFIG_FILE): what
# each package takes of the install.
# Both Linux packages install under /usr, whatever CMAKE_INSTALL_PREFIX is;
# a Windows zip and the source tarball hold their folder as it is.
if(CPACK_GENERATOR STREQUAL "DEB" OR CPACK_GENERATOR STREQUAL "RPM")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()
if(CPACK_GENERATOR STREQUAL "RPM")
  # The program, the man page compressed, as rpmbuild compresses it, and
  # the licence as Fedora keeps it; none of what only Debian reads.
  set(CPACK_COMPONENTS_ALL Unspecified compressed_manual licence)
endif()
if(CPACK_HDRVUE_NO_DEBIAN_ARCHITECTURE)
  include(${CMAKE_CURRENT_LIST_DIR}/no_debian_architecture.cmake)
endif()
