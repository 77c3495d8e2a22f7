# Every target of ours builds warning-free on GCC/Clang and MSVC alike.
function(dorvane_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 /WX /permissive- /utf-8)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror)
  endif()
endfunction()

# A Windows test program: its code is built for a quick build rather than a quick run.
# Its time goes to waiting on windows, messages and Wine, not to its own code, while
# GCC's optimiser is about half of its build: its own files are compiled without
# optimisation and with line tables only (enough for a backtrace), and the product
# code it links is the program's, as optimised as the program.
# The system and test-framework headers (tests/common/precompiled.h) and the headers
# of ours that each of its files includes first (ARGN) are parsed once rather than
# in each of its files, where parsing them is most of what is left.
# Even then each file pays about a second for the templates those headers' inline code
# instantiates, whatever the file holds, so the files are compiled four to a unit
# (measured: 98 processor-seconds for the two test programs one file a unit, 63 four
# to a unit, against 63 six to a unit with a longer wait for the last unit). A name
# of one file's anonymous namespace is therefore unique among the test program's
# files; what several files need lives in the shared headers.
# GCC forgets in a precompiled header that mingw's headers are system headers, so three
# of its flow warnings would fire inside their inline string copies, on no code of
# ours: those are off for the test programs only, and stay on for the product.
function(dorvane_test_program target)
  target_precompile_headers(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/common/precompiled.h ${ARGN})
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 4)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -O0 -g1 -Wno-array-bounds -Wno-stringop-overread -Wno-stringop-overflow)
  endif()
endfunction()
