# Every target of ours builds warning-free on GCC/Clang and MSVC alike.
function(dorvane_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 /WX /permissive- /utf-8)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
  endif()
endfunction()

# A Windows test program's system and test-framework headers (tests/common/precompiled.h),
# and the headers of ours that each of its files includes first (ARGN), parsed once
# rather than in each of its files, where parsing them is most of the build.
# GCC forgets in a precompiled header that mingw's headers are system headers, so three of
# its -O2 warnings fire inside their inline string copies, on no code of ours: those
# are off for the test programs only, and stay on for the product.
function(dorvane_test_precompiled_headers target)
  target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/common/precompiled.h ${ARGN})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overread -Wno-stringop-overflow)
  endif()
endfunction()
