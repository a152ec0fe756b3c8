# What an install puts where, and the packages CPack makes from it:
#   cpack -G DEB                                   hdrvue_<version>-1_<Debian architecture>.deb
#   cpack -G ZIP (in a Windows build tree)         hdrvue-<version>-<win64|win32>.zip
#   cpack -G RPM                                   hdrvue-<version>-1.<RPM architecture>.rpm
# tools/release.sh makes every release file from these, reproducibly, and
# the source tarball from `git archive`.
include(GNUInstallDirs)

if(WIN32)
  # An unzipped folder: the program, the licence and a README for Windows,
  # both texts with Windows line ends.
  configure_file(packaging/README-windows.txt README.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(LICENSE LICENSE @ONLY NEWLINE_STYLE CRLF)
  install(TARGETS hdrvue RUNTIME DESTINATION .)
  install(FILES ${PROJECT_BINARY_DIR}/LICENSE ${PROJECT_BINARY_DIR}/README.txt DESTINATION .)
else()
  install(TARGETS hdrvue RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The man page's footer names the version built. It is installed as it
  # is: distributions compress man pages themselves.
  configure_file(doc/hdrvue.1 hdrvue.1 @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/hdrvue.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT manual)
  # Arch, Fedora and openSUSE keep each package's licence under
  # share/licenses/NAME/. A Debian package has its copyright file for that,
  # and lintian reports a second copy: the component keeps it out of
  # CPack's .deb, and a Debian package of the distribution's own leaves it
  # out with -DHDRVUE_INSTALL_LICENSEDIR= (empty).
  set(HDRVUE_INSTALL_LICENSEDIR ${CMAKE_INSTALL_DATADIR}/licenses/hdrvue CACHE STRING
      "Where LICENSE is installed, under the prefix (empty: not installed)")
  if(NOT HDRVUE_INSTALL_LICENSEDIR STREQUAL "")
    install(FILES LICENSE DESTINATION ${HDRVUE_INSTALL_LICENSEDIR} COMPONENT licence)
  endif()
  # The README of the static tarball (tools/release.sh).
  configure_file(packaging/README-linux.txt README-linux.txt @ONLY)

  # What the packages carry beyond an install. Both take the man page
  # compressed, the most and with no name or time stamp inside, as Debian
  # compresses it; only the .deb takes Debian's machine-readable copyright,
  # the changelogs compressed so and the lintian overrides.
  add_custom_command(OUTPUT hdrvue.1.gz changelog.gz changelog.Debian.gz
    COMMAND gzip -9n -c ${PROJECT_BINARY_DIR}/hdrvue.1 > hdrvue.1.gz
    COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/CHANGELOG > changelog.gz
    COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/packaging/changelog.Debian > changelog.Debian.gz
    DEPENDS ${PROJECT_BINARY_DIR}/hdrvue.1 CHANGELOG packaging/changelog.Debian
    VERBATIM)
  add_custom_target(packaged_docs ALL DEPENDS hdrvue.1.gz changelog.gz changelog.Debian.gz)
  install(FILES ${PROJECT_BINARY_DIR}/hdrvue.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT compressed_manual EXCLUDE_FROM_ALL)
  install(FILES packaging/copyright ${PROJECT_BINARY_DIR}/changelog.gz
                ${PROJECT_BINARY_DIR}/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
  # Each override only where the binary needs it: lintian reports one that
  # nothing needs. A static binary is one, but a static-pie one looks to
  # lintian like a shared library; a build against musl is always
  # static-pie (cmake/musl.cmake links it so).
  file(READ packaging/lintian-overrides overrides)
  set(unneeded_overrides statically-linked-binary shared-library-lacks-prerequisites)
  if(HDRVUE_STATIC AND (HDRVUE_STATIC_LINK_OPTION STREQUAL "-static-pie" OR HDRVUE_MUSL))
    list(REMOVE_ITEM unneeded_overrides shared-library-lacks-prerequisites)
  elseif(HDRVUE_STATIC)
    list(REMOVE_ITEM unneeded_overrides statically-linked-binary)
  endif()
  foreach(tag IN LISTS unneeded_overrides)
    string(REGEX REPLACE "(#[^\n]*\n)*hdrvue: ${tag}[^\n]*\n" "" overrides "${overrides}")
  endforeach()
  file(WRITE ${PROJECT_BINARY_DIR}/lintian-overrides "${overrides}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS packaging/lintian-overrides)
  install(FILES ${PROJECT_BINARY_DIR}/lintian-overrides RENAME hdrvue
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides COMPONENT debian EXCLUDE_FROM_ALL)
endif()

set(CPACK_PACKAGE_NAME hdrvue)
set(CPACK_PACKAGE_VENDOR "the hdrvue authors")
set(CPACK_PACKAGE_CONTACT "the hdrvue authors <hdrvue@users.noreply.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "show the header of an xBase table or index file")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Debian: one package holding every component, named as Debian names it.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Unspecified compressed_manual debian)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
if(NOT WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/debian_architecture.cmake)
endif()
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "")
# The extended description, under the synopsis above.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "hdrvue reports what the header of a table file of the dBase III family
(dBase III, Clipper, FoxBase+) holds: the date of the last update, the
number of records, the header and record lengths, one line per field and
the dialect. For an index file (.ntx, .ndx, .idx) it reports the layout
and the key expression. It reads only the header, so a table of any size
opens at once, and it never writes to the file.")

# RPM (with Debian's rpm package): the same program for Fedora, openSUSE and
# their kind, from the same install, with the licence marked as one. The
# components it takes are chosen in cpack_generators.cmake.
set(CPACK_RPM_COMPONENT_INSTALL ON)
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_RELEASE 1)
# RPM's names for the machines it is made for are those of `uname -m`, as
# the toolchain files give them; CPack's own guess is the build machine's.
set(CPACK_RPM_PACKAGE_ARCHITECTURE ${CMAKE_SYSTEM_PROCESSOR})
# A static program requires nothing; rpmbuild would read a need of the
# dynamic loader (rtld(GNU_HASH)) into a static-pie one.
set(CPACK_RPM_PACKAGE_AUTOREQ OFF)
set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_PACKAGE_GROUP "Applications/Databases")
set(CPACK_RPM_PACKAGE_SUMMARY "Show the header of an xBase table or index file")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_DEBIAN_PACKAGE_DESCRIPTION}")
set(CPACK_RPM_PACKAGE_URL "https://hdrvue.invalid/")
set(CPACK_RPM_CHANGELOG_FILE ${PROJECT_SOURCE_DIR}/packaging/changelog.rpm)
set(CPACK_RPM_USER_FILELIST "%license /usr/${CMAKE_INSTALL_DATADIR}/licenses/hdrvue/LICENSE")
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
    /usr/${CMAKE_INSTALL_DATADIR}/licenses /usr/${CMAKE_INSTALL_MANDIR} /usr/${CMAKE_INSTALL_MANDIR}/man1)
# The same bytes from every run: the build time and every file's time from
# SOURCE_DATE_EPOCH when it is set (tools/release.sh sets it; this rpmbuild
# clamps no file times itself), no host name or packager of the machine,
# and none of the host's post-install steps, whose strip would not know a
# foreign binary (CPack has stripped it already).
set(CPACK_RPM_SPEC_MORE_DEFINE "%define _buildhost reproducible
%define packager ${CPACK_PACKAGE_CONTACT}
%define use_source_date_epoch_as_buildtime 1
%define _build_id_links none
%define debug_package %{nil}
%define __spec_install_post [ -z $SOURCE_DATE_EPOCH ] || find $RPM_BUILD_ROOT -exec touch -h -d @$SOURCE_DATE_EPOCH {} +")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/cpack_generators.cmake)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_PACKAGE_FILE_NAME hdrvue-${PROJECT_VERSION}-win64)
  else()
    set(CPACK_PACKAGE_FILE_NAME hdrvue-${PROJECT_VERSION}-win32)
  endif()
else()
  set(CPACK_GENERATOR DEB)
endif()
include(CPack)
