# The same commit gives the same executable, byte for byte, whatever folder it is
# built in and whenever: the compiler writes no folder of this machine into it, and
# the linker and strip stamp the PE header with the commit's time instead of the
# clock's (each then computes the header's checksum over the file it wrote).
# Everything else the link takes, the static libstdc++, libgcc and winpthread
# archives and the import libraries, is fixed by the mingw-w64 packages' versions.

# Paths in __FILE__ and in debugging information are written relative to the
# source folder (and to the build folder where that lies elsewhere).
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=)
cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${PROJECT_BINARY_DIR}" NORMALIZE binary_inside_source)
if(NOT binary_inside_source)
  add_compile_options(-ffile-prefix-map=${PROJECT_BINARY_DIR}/=)
endif()

# The time stamp: SOURCE_DATE_EPOCH when the caller sets it, otherwise the time of
# the commit checked out. It is read at every configure (scripts/build configures
# each time), so a new commit changes the link's command line and the executables
# are linked again with its time.
set(DORVANE_SOURCE_DATE_EPOCH "")
set(DORVANE_STAMP_ENVIRONMENT "")
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(DORVANE_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
  find_package(Git QUIET)
  if(GIT_FOUND AND EXISTS ${PROJECT_SOURCE_DIR}/.git)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE DORVANE_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE git_result ERROR_QUIET)
    if(NOT git_result EQUAL 0)
      set(DORVANE_SOURCE_DATE_EPOCH "")
    endif()
  endif()
endif()
if(DORVANE_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  # Debian's mingw-w64 binutils take the PE time stamp from SOURCE_DATE_EPOCH in their
  # environment, ld and strip alike (strip stamps the file it writes anew): the link's
  # launcher (CMake 3.21 or later) sets it, and DORVANE_STAMP_ENVIRONMENT goes before
  # any other binutils command that writes an executable.
  set(DORVANE_STAMP_ENVIRONMENT ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${DORVANE_SOURCE_DATE_EPOCH})
  set(CMAKE_CXX_LINKER_LAUNCHER ${DORVANE_STAMP_ENVIRONMENT})
else()
  message(STATUS "No commit time found: executables carry the time of their link")
  set(DORVANE_SOURCE_DATE_EPOCH "")
endif()
