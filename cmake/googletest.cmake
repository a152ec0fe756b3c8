# Where the tests' GoogleTest comes from. The installed one (Debian's
# libgtest-dev and libgmock-dev) serves when a test program built with this
# compiler and its flags links against it: it does not with another
# standard library (clang's -stdlib=libc++ against Debian's libstdc++
# build), nor for another machine. Otherwise GoogleTest is built from its
# sources, HDRVUE_GOOGLETEST_SOURCE (Debian's googletest package puts them
# in /usr/src/googletest), as every cross build builds it.
# Sets HDRVUE_GOOGLETEST to "installed" or "sources", or to "" when there is
# neither: the tests are then left out with a warning, so that a package
# built without its tests (Debian's nocheck, which leaves BUILD_TESTING as
# it is) needs no GoogleTest. A -DBUILD_TESTING=ON given at the first
# configure asks for the tests: there, no GoogleTest is an error.
set(HDRVUE_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH
    "GoogleTest sources, built for the tests when no installed GoogleTest fits")
set(HDRVUE_GOOGLETEST "")

if(NOT CMAKE_CROSSCOMPILING)
  try_compile(HDRVUE_INSTALLED_GOOGLETEST_LINKS ${PROJECT_BINARY_DIR}/googletest_check
              ${CMAKE_CURRENT_LIST_DIR}/googletest_check googletest_check
              CMAKE_FLAGS "-DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}"
                          "-DCMAKE_CXX_FLAGS=${CMAKE_CXX_FLAGS}"
                          "-DCMAKE_EXE_LINKER_FLAGS=${CMAKE_EXE_LINKER_FLAGS}"
                          "-DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}"
                          "-DCMAKE_PREFIX_PATH=${CMAKE_PREFIX_PATH}"
                          "-DCMAKE_DISABLE_FIND_PACKAGE_GTest=${CMAKE_DISABLE_FIND_PACKAGE_GTest}")
  if(HDRVUE_INSTALLED_GOOGLETEST_LINKS)
    # GoogleTest's own package file names GTest::gmock; CMake's FindGTest
    # does only from 3.23 on.
    find_package(GTest CONFIG QUIET)
    if(NOT GTest_FOUND)
      find_package(GTest REQUIRED)
    endif()
    set(HDRVUE_GOOGLETEST installed)
  endif()
endif()
if(NOT HDRVUE_GOOGLETEST AND EXISTS ${HDRVUE_GOOGLETEST_SOURCE}/CMakeLists.txt)
  set(HDRVUE_GOOGLETEST sources)
endif()

if(NOT HDRVUE_GOOGLETEST)
  set(googletest_missing "No GoogleTest fits this build: neither an installed one that links "
      "with this compiler (libgtest-dev libgmock-dev on Debian) nor its sources in "
      "${HDRVUE_GOOGLETEST_SOURCE} (googletest on Debian, or -DHDRVUE_GOOGLETEST_SOURCE=... for "
      "another folder).")
  if(HDRVUE_TESTS_ASKED_FOR)
    message(FATAL_ERROR ${googletest_missing} " -DBUILD_TESTING=OFF builds hdrvue without its tests.")
  endif()
  message(WARNING ${googletest_missing} " The tests are left out.")
endif()
