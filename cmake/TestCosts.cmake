# The order in which ctest starts the entries of a build that has not run them yet.
#
# ctest starts the longest entries first once it has timed them (the build's
# Testing/Temporary/CTestCostData.txt), but a fresh build has no timings: it starts the entries in
# the order they were added, and a long one added late runs alone at the end. The COST of an
# entry, which ctest takes instead of its own timings, is what it took before, from
# cmake/test_costs.txt; an entry that runs on several processors costs its seconds times their
# number, which starts it while they are still free instead of after the single ones have taken
# them one by one. (Entries that others need, such as fixtures' setups, start before the rest
# whatever their costs.)
set(norvex_test_costs_file ${CMAKE_CURRENT_LIST_DIR}/test_costs.txt)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${norvex_test_costs_file})

# norvex_test_costs(): the costs of the entries added in the calling folder. Called after the
# folder's last add_test (norvex_component defers it to the end of its folder).
function(norvex_test_costs)
  get_property(tests DIRECTORY PROPERTY TESTS)
  if(NOT tests)
    return()
  endif()
  file(STRINGS ${norvex_test_costs_file} lines REGEX "^[^# ]+ +[0-9]+ *$")
  foreach(line ${lines})
    string(REGEX MATCH "^([^ ]+) +([0-9]+)" matched "${line}")
    set(entry ${CMAKE_MATCH_1})
    set(seconds ${CMAKE_MATCH_2})
    if(entry IN_LIST tests)
      get_test_property(${entry} PROCESSORS processors)
      if(processors)
        math(EXPR seconds "${seconds} * ${processors}")
      endif()
      set_tests_properties(${entry} PROPERTIES COST ${seconds})
    endif()
  endforeach()
endfunction()
