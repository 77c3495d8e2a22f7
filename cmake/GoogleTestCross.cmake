# GoogleTest for the Windows test executables. A cross build compiles it from the
# sources that Debian's googletest package ships, with the same compiler as the
# tests; a native Windows build uses an installed GoogleTest.
if(TARGET GTest::gtest_main)
  return()
endif()

find_package(GTest QUIET)
if(NOT GTest_FOUND)
  set(DORVANE_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources to build the Windows tests with")
  if(NOT EXISTS ${DORVANE_GOOGLETEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest not found: install it, or set DORVANE_GOOGLETEST_SOURCE to its sources")
  endif()
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory(${DORVANE_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # Built for the tests' build time, as the test programs are (cmake/Warnings.cmake):
  # optimising GoogleTest's one big file is the longest single step of the build.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(gtest PRIVATE -O0 -g1)
    target_compile_options(gtest_main PRIVATE -O0 -g1)
  endif()
  if(NOT TARGET GTest::gtest_main)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
endif()
