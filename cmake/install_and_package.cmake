# What an install puts where, and the packages CPack makes from it:
#   cpack -G DEB                                   hdrvue_<version>-1_<Debian architecture>.deb
#   cpack --config CPackSourceConfig.cmake -G TGZ  hdrvue-<version>.tar.gz
#   cpack -G ZIP (in a Windows build tree)         hdrvue-<version>-<win64|win32>.zip
#   cpack -G RPM                                   hdrvue-<version>-1.<RPM architecture>.rpm
# tools/release.sh makes every release file from these, reproducibly.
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
  # The man page's footer names the version built.
  configure_file(doc/hdrvue.1 hdrvue.1 @ONLY)
  # Compressed the Debian way: the most, and no name or time stamp inside.
  add_custom_command(OUTPUT hdrvue.1.gz changelog.gz
    COMMAND gzip -9n -c ${PROJECT_BINARY_DIR}/hdrvue.1 > hdrvue.1.gz
    COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/CHANGELOG > changelog.gz
    DEPENDS ${PROJECT_BINARY_DIR}/hdrvue.1 CHANGELOG
    VERBATIM)
  add_custom_target(compressed_docs ALL DEPENDS hdrvue.1.gz changelog.gz)
  install(FILES ${PROJECT_BINARY_DIR}/hdrvue.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES packaging/copyright ${PROJECT_BINARY_DIR}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # Arch, Fedora and openSUSE keep each package's licence under
  # share/licenses/NAME/. A Debian package has its copyright file for that,
  # and lintian reports a second copy: built by dpkg-buildpackage, which
  # names the host's multiarch tuple in the environment, it is left out.
  # The component keeps it out of CPack's .deb.
  if(DEFINED ENV{DEB_HOST_MULTIARCH})
    set(licence_dir_default "")
  else()
    set(licence_dir_default ${CMAKE_INSTALL_DATADIR}/licenses/hdrvue)
  endif()
  set(HDRVUE_INSTALL_LICENSEDIR ${licence_dir_default} CACHE STRING
      "Where LICENSE is installed, under the prefix (empty: not installed)")
  if(NOT HDRVUE_INSTALL_LICENSEDIR STREQUAL "")
    install(FILES LICENSE DESTINATION ${HDRVUE_INSTALL_LICENSEDIR} COMPONENT licence)
  endif()
  # The README of the static tarball (tools/release.sh).
  configure_file(packaging/README-linux.txt README-linux.txt @ONLY)

  # What only the Debian package carries.
  add_custom_command(OUTPUT changelog.Debian.gz
    COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/packaging/changelog.Debian > changelog.Debian.gz
    DEPENDS packaging/changelog.Debian
    VERBATIM)
  add_custom_target(debian_changelog ALL DEPENDS changelog.Debian.gz)
  install(FILES ${PROJECT_BINARY_DIR}/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
  # Those for a static binary only where it is one: lintian reports an
  # override that nothing needs.
  file(READ packaging/lintian-overrides overrides)
  if(NOT HDRVUE_STATIC)
    string(REGEX REPLACE "(#[^\n]*\n)*hdrvue: statically-linked-binary[^\n]*\n" "" overrides "${overrides}")
  endif()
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
set(CPACK_COMPONENTS_ALL Unspecified debian)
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

# The source tarball: one top folder, no build trees, no version control,
# no editor files.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME hdrvue-${PROJECT_VERSION})
# CPack matches these against whole paths: a folder's pattern starts at the
# source folder, which may itself lie under /build/... or ../build-area/.
# Each is read twice, here and in CPackSourceConfig.cmake, so a backslash
# of the regular expression is written as four.
string(REGEX REPLACE "([][.*+?^$()|\\])" "\\\\\\\\\\1" source_folder "${PROJECT_SOURCE_DIR}")
set(source_folder "^${source_folder}")
set(CPACK_SOURCE_IGNORE_FILES
    "${source_folder}/\\\\.git/" "${source_folder}/\\\\.gitignore$" "${source_folder}/build[^/]*/"
    "${source_folder}/_CPack_Packages/" "${source_folder}/\\\\.vscode/" "${source_folder}/\\\\.idea/"
    "${source_folder}/CMakeUserPresets\\\\.json$"
    "~$" "\\\\.sw[op]$" "/#[^/]*#$" "/\\\\.#" "\\\\.orig$" "\\\\.rej$"
    "\\\\.deb$" "\\\\.tar\\\\.gz$" "\\\\.zip$")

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
