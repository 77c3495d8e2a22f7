# dorvane_measured_times(ENTRY SECONDS [ENTRY SECONDS...]) gives each CTest entry of
# the calling folder the time it took in scripts/test on a quiet two-core machine.
# That orders a first run, which has no times of its own yet (later runs order by
# theirs): the longest start first, so that the run ends on short entries that keep
# both processors busy rather than on one long entry alone. An entry given no time
# starts last; a time for an entry that does not exist stops the configure.
function(dorvane_measured_times)
  set(pairs ${ARGN})
  while(pairs)
    list(POP_FRONT pairs entry seconds)
    if(NOT TEST ${entry})
      message(FATAL_ERROR "no test entry ${entry} to give its measured time")
    endif()
    set_tests_properties(${entry} PROPERTIES COST ${seconds})
  endwhile()
endfunction()
