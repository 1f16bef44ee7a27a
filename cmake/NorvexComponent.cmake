# norvex_component(NAME DEPENDS <libs...> [TEST_DEPENDS <libs...>] [FOLDER_LAYERS_WITH_TESTS]
#                  [LIBRARY_BATCH_SIZE <n>] [TEST_BATCH_SIZE <n>] [TEST_SHARDS <n>]
#                  [GROUPS <folders...>] [ENTRY_HEADERS <headers...>] [LEAVING <names...>]
#                  [PRECOMPILED <header>])
#
# One component is one static library, norvex_<NAME>, made of every .cpp below the folder
# that calls this, except tests (*_test.cpp), fuzz targets (*_fuzz.cpp), test support
# (*_test_support.cpp), main.cpp and the program's own sources beside it (main_*.cpp).
# Test-support sources form norvex_<NAME>_test_support, a library that tests and benchmarks
# link and the shipped program never does.
# Its tests form one GoogleTest binary, <NAME>_tests, registered with ctest, beside a check
# that the top-level folders of the component include each other in no cycle of any length
# (scripts/include-graph; with FOLDER_LAYERS_WITH_TESTS its tests, fuzz targets and test helpers
# count too). ENTRY_HEADERS names the headers at the component's root through which the
# libraries above it enter it: the folder check counts them as the component's top floor, and the
# check of the components (the ctest entry component_entry_headers) refuses any other header of the
# component included from above (scripts/include-graph --doors), and any name of the component
# written through one of its inner namespaces or declared from above in a namespace block of its
# own; what the doors hand out is declared in them, in the component's namespace. LEAVING names
# ("inner::Name", "inner::*") what still lives in the component on its way out to the library
# that owns it and may be named through its inner namespace until it moves. Each fuzz target
# is also built as a replay program that runs the committed corpus in testdata/fuzz/<stem>/,
# so that ./test repeats every input the fuzzer once found.
# Tests named *_process_test.cpp form a second binary, <NAME>_process_tests, for tests of state
# that lives once per process (process-wide caches, values worked out on first use): they then
# start from a fresh process instead of whatever the other tests left behind.
#
# Build cost: the libraries and the test binaries precompile the common standard, fmt and (for
# tests) GoogleTest headers instead of parsing them again in every source: norvex_core and
# core_tests make them once for every component built on core. Platform's tests make their own;
# its library, one batch, parses them in that batch (UNSHARED_HEADERS_UNPRECOMPILED).
# PRECOMPILED names a header of cmake/pch/ that the library makes its own precompiled header from
# instead of taking core's: the common headers and those of its own that most of its batches
# include (the design library: each of its batches parsed about 25,000 lines of the same headers,
# 5 of a batch's 18 s of compile in the optimised build, 2 with them precompiled, against 12 s to
# precompile them once).
# NORVEX_PCH=OFF builds without them: each unit then has only what it includes itself.
#
# NORVEX_UNITY=ON (the default, and what every profile of scripts/setup uses) compiles the
# sources of each library and test binary in batches of NORVEX_UNITY_BATCH_SIZE files, each batch
# one translation unit: the common headers are parsed once per batch instead of once per source.
# The batches depend only on the target's source list and the batch size, never on the build
# type or the sanitizers, so the test build, the optimised program and the benchmarks' libraries
# compile the same batches (NORVEX_UNITY=OFF compiles each source alone, which no check covers).
# Sources keep their file-local names distinct so that any of them can share a batch: two
# same-named helpers with different parameters do not clash there but become overloads, and a
# call may take the other file's: scripts/batch-names (the ctest entry unity_batch_names) fails
# on such pairs in any batch.
#
# Batches hide a missing include, but only where every build has the same batch: a source that
# compiles in its batch here compiles in every build. A header is different, as any new source
# may include it first. NORVEX_INCLUDE_CHECK=ON adds, for each component,
# norvex_<NAME>_include_check (made by norvex_include_check_targets): each header of the component
# parsed alone once, checked only, not compiled to code (scripts/syntax-check); a header that
# another header includes first is parsed alone in that header's unit
# (scripts/include_check_plan.py).
#
# The test binaries' sources are batched NORVEX_TEST_BATCH_SIZE to a unit: most of a test unit's
# time is parsing GoogleTest and the headers under test, which its sources share, so larger batches
# parse them fewer times. TEST_BATCH_SIZE gives one test binary another size: the design tests,
# far the largest, compile in batches of 10, and the refactor and command tests in two batches of
# 18 each, which take more compile time than batches of 64 (each batch parses the shared headers
# again: about 5 s) but peak at half the memory or less (2.0 GB against 3.9 for the design tests,
# 1.8 against 2.3 for the refactor tests), so that more of them run at once in the pool of
# compiles (cmake/CompilePools.cmake), whose width sets the wall time of a build on many cores.
# The schematic and board tests take sizes that cut them into even batches (two of 64 and 60
# peaked at 2.2 GB, three of about 42 peak at 1.7; 64 and 1 paid the shared headers for one
# source): the same or one more batch, none of them the largest unit of a build.
#
# LIBRARY_BATCH_SIZE gives the library's batches another size than NORVEX_UNITY_BATCH_SIZE. A
# component whose sources share most of their headers and template instantiations compiles
# cheaper in fewer, larger batches: in the sanitized test build the command library in batches of
# 64 takes about a quarter less compile time than in batches of 16, the schematic record and
# schematic libraries in batches of 32 5-20% less, the core library in one batch a little less
# (the optimised build saves about as much). Where the sources share little, a larger batch only
# gives the optimiser more code at once: the board and multi-board libraries compile 5-10% dearer
# in batches of 32 and keep the default. The design library takes batches of 18, 20 batches: in
# batches of 32 it compiles cheaper still, but its units peaked at up to 2.7 GB in the test
# build; in batches of 18, with its shared headers precompiled, they peak there at up to 1.9 GB
# (1.6 in batches of 12), below the design tests' largest batch, and fewer batches compile the
# inline code they share fewer times (two batches of 12 in one: 14% less compile time).
# The refactor library takes two batches of 26 instead of one of 51, which peaked at 2.5 GB, the
# largest unit of a build, and ran for 95 s: 1.7 GB and 56 s at most (a third batch of the one
# source left over would parse the shared headers for it alone).
# GROUPS names top-level folders that only group the component's modules (module folders inside
# them): the batches take the sources in the order of their paths with the group folder left
# out, so that moving a module into a group, or from one group to another, changes no batch.
# The units of the libraries and test binaries compile in the pool of compiles
# (cmake/CompilePools.cmake), which bounds how many of them run at once, so that a build at the
# machine's full width still fits in its memory.
#
# A test binary of more than NORVEX_TEST_FILES_PER_SHARD test sources is registered as several
# ctest entries, <NAME>.1 ... <NAME>.N, each running one GoogleTest shard, so that they run
# beside each other instead of one binary running alone at the end. TEST_SHARDS gives the number
# of entries instead, for a binary of fewer sources whose tests take long. The order in which
# ctest starts the entries on a build that has not run them yet comes from what each took before
# (cmake/TestCosts.cmake).
option(NORVEX_PCH "Precompile the common headers of each component" ON)
option(NORVEX_UNITY "Compile the sources of each target in batches, one translation unit each" ON)
set(NORVEX_UNITY_BATCH_SIZE 16 CACHE STRING "Number of sources per batch when NORVEX_UNITY is ON")
set(NORVEX_TEST_BATCH_SIZE 64 CACHE STRING "Number of test sources per batch of a test binary when NORVEX_UNITY is ON")
option(NORVEX_INCLUDE_CHECK "Check that every header of each component compiles alone" OFF)
set(NORVEX_TEST_FILES_PER_SHARD 40 CACHE STRING "Test sources per ctest entry of a component's test binary")
set(norvex_pch_dir ${CMAKE_CURRENT_LIST_DIR}/pch)
include(${CMAKE_CURRENT_LIST_DIR}/CompilePools.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/TestCosts.cmake)
set(norvex_scripts_dir ${CMAKE_CURRENT_LIST_DIR}/../scripts)
set(norvex_include_check_dir ${CMAKE_CURRENT_LIST_DIR}/include_check)
# The sanitized test build compiles the libraries and the test helpers at -O1, the level the
# address sanitizer is meant for: the tests spend most of their run time in library code, which
# runs two to four times faster so. The test sources, most lines run once, stay at -O0, which
# compiles cheaper. Assertions (no NDEBUG) and frame pointers stay for the sanitizers' reports.
# The address checks of that code are calls into the sanitizer's runtime instead of inline code:
# every access is checked as before, the optimiser has far less code to work through (about 13%
# less compile time), and the tests run about 15-20% longer in that code, less than the saving.
# -Og, or -O1 without its inter-procedural passes, points-to analysis and inlining of functions
# called once, compile no cheaper (within 2% over three of the slowest batches): nearly all of
# the cost is emitting the instantiated code, which every level does.
set(norvex_library_optimisation)
if(NORVEX_SANITIZE)
  set(norvex_library_optimisation $<$<CONFIG:Debug>:-O1>
      $<$<CONFIG:Debug>:--param=asan-instrumentation-with-call-threshold=0>)
endif()

# norvex_precompile(target header [owner]): the target's precompiled header, made by the target
# itself, or the one its owner made, when the owner is given.
function(norvex_precompile target header)
  if(NOT NORVEX_PCH)
    return()
  endif()
  # A precompiled header made with other flags or definitions than a unit's is not used, which
  # the compiler only warns of: the unit then parses the headers again. That fails the build.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Werror=invalid-pch)
  endif()
  if(ARGC GREATER 2)
    # At the end of the top folder, where the owner is defined, whichever component comes first.
    # (The names are written into the deferred call: its arguments are read when it runs.)
    cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]]
                              CALL target_precompile_headers [[${target}]] REUSE_FROM [[${ARGV2}]])")
  else()
    target_precompile_headers(${target} PRIVATE ${norvex_pch_dir}/${header})
  endif()
endfunction()

# norvex_unity(target [batch_size]): the target's sources in batches of batch_size files, or of
# NORVEX_UNITY_BATCH_SIZE.
function(norvex_unity target)
  set(size ${NORVEX_UNITY_BATCH_SIZE})
  if(ARGC GREATER 1)
    set(size ${ARGV1})
  endif()
  if(NORVEX_UNITY)
    set_target_properties(${target} PROPERTIES
      UNITY_BUILD ON
      UNITY_BUILD_MODE BATCH
      UNITY_BUILD_BATCH_SIZE ${size})
  endif()
endfunction()

# Every header of the component alone, through a generated source holding only its include,
# with the component's precompiled standard and fmt headers, as every build has them: parsed and
# checked, not compiled to code. Sources are not checked alone: every build batches the same
# sources in the same order, so a source that compiles in its batch here compiles in each.
# A header that another header of the component includes first, with only no-ops before it (see
# scripts/include_check_plan.py), is parsed alone in that header's unit and has none of its own.
# ${name}_include_check_coverage checks, from the headers as they are when it runs, that every
# header on disk is parsed alone by a unit and that each unit is one header.
function(norvex_include_check name)
  set(pch_owner norvex_${name})
  if(ARGC GREATER 1)
    set(pch_owner ${ARGV1})
  endif()
  # Not read here: the glob only has the build configured again when a header comes or goes.
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.hpp)
  set(precompiled)
  if(NORVEX_PCH)
    set(precompiled ${norvex_pch_dir}/norvex_common.hpp)
  endif()
  execute_process(
    COMMAND ${Python3_EXECUTABLE} ${norvex_scripts_dir}/include_check_plan.py
            ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR} ${precompiled}
    OUTPUT_VARIABLE own_units RESULT_VARIABLE planned)
  if(NOT planned EQUAL 0)
    message(FATAL_ERROR "include check of ${name}: scripts/include_check_plan.py failed")
  endif()
  string(REPLACE "\n" ";" own_units "${own_units}")
  set(header_units)
  foreach(relative ${own_units})
    string(MAKE_C_IDENTIFIER ${relative} unit)
    set(unit_file ${CMAKE_CURRENT_BINARY_DIR}/include_check/${unit}.cpp)
    file(CONFIGURE OUTPUT ${unit_file} CONTENT "#include \"${relative}\"\n")
    list(APPEND header_units ${unit_file})
  endforeach()
  add_test(NAME ${name}_include_check_coverage
           COMMAND ${Python3_EXECUTABLE} ${norvex_scripts_dir}/include-check-coverage
                   ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR}
                   ${CMAKE_BINARY_DIR}/compile_commands.json norvex_${name}_include_check ${precompiled})
  # The check's units come last in the build file: nothing waits for them, and Ninja starts the
  # ready steps in the order the build file lists them, so that they fill the cores the libraries
  # and tests leave free instead of holding them up. Their targets are made in a folder of their
  # own, added after every component (norvex_include_check_targets).
  set_property(GLOBAL APPEND PROPERTY norvex_include_checks ${name})
  set_property(GLOBAL PROPERTY norvex_include_check_owner_${name} ${pch_owner})
  set_property(GLOBAL PROPERTY norvex_include_check_units_${name} ${header_units})
endfunction()

# norvex_include_check_targets(): the include checks' targets of every component made so far, in a
# folder of their own; called after the last component is added.
function(norvex_include_check_targets)
  add_subdirectory(${norvex_include_check_dir} ${CMAKE_BINARY_DIR}/include_check)
endfunction()

# The include check's target of the component NAME, from the units norvex_include_check made.
function(norvex_include_check_target name)
  get_property(pch_owner GLOBAL PROPERTY norvex_include_check_owner_${name})
  get_property(header_units GLOBAL PROPERTY norvex_include_check_units_${name})
  set(target norvex_${name}_include_check)
  add_library(${target} OBJECT ${header_units})
  norvex_precompile(${target} norvex_common.hpp ${pch_owner})
  # The library's flags, which its precompiled headers were made with.
  target_compile_options(${target} PRIVATE ${norvex_library_optimisation})
  # Test helpers among the headers need GoogleTest and what the component's tests are given,
  # also where a component adds to that after this call.
  target_link_libraries(${target} PRIVATE norvex_${name} GTest::gtest GTest::gmock)
  foreach(own norvex_${name} ${name}_tests)
    if(TARGET ${own})
      target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:${own},INCLUDE_DIRECTORIES>)
      target_compile_definitions(${target} PRIVATE $<TARGET_PROPERTY:${own},COMPILE_DEFINITIONS>)
    endif()
  endforeach()
  # What the library generates (the build identity of the program) is there before the check.
  add_dependencies(${target} norvex_${name})
  set_target_properties(${target} PROPERTIES
    UNITY_BUILD OFF
    CXX_COMPILER_LAUNCHER ${norvex_scripts_dir}/syntax-check)
endfunction()

# norvex_order_past_groups(list_var groups): the sources of list_var in the order of their paths
# with a leading group folder left out, so that each module's sources keep their place among the
# others whichever group holds the module.
function(norvex_order_past_groups list_var groups)
  set(keyed)
  foreach(source ${${list_var}})
    file(RELATIVE_PATH key ${CMAKE_CURRENT_SOURCE_DIR} ${source})
    string(REGEX MATCH "^[^/]+" top "${key}")
    if(top IN_LIST groups)
      string(LENGTH "${top}/" group_length)
      string(SUBSTRING "${key}" ${group_length} -1 key)
    endif()
    list(APPEND keyed "${key}|${source}")
  endforeach()
  list(SORT keyed COMPARE STRING)
  list(TRANSFORM keyed REPLACE "^[^|]*[|]" "")
  set(${list_var} ${keyed} PARENT_SCOPE)
endfunction()

# norvex_sharded_test(NAME SHARDS COMMAND...): the GoogleTest program COMMAND run as SHARDS ctest
# entries, NAME.1 ... NAME.N, each running one shard of its tests (GoogleTest deals them out in
# turn), so that they run beside each other; as one entry, NAME, when SHARDS is 1.
function(norvex_sharded_test name shards)
  if(shards LESS_EQUAL 1)
    add_test(NAME ${name} COMMAND ${ARGN})
    return()
  endif()
  foreach(shard RANGE 1 ${shards})
    math(EXPR shard_index "${shard} - 1")
    add_test(NAME ${name}.${shard} COMMAND ${ARGN})
    set_tests_properties(${name}.${shard} PROPERTIES
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${shard_index}")
  endforeach()
endfunction()

function(norvex_component name)
  cmake_parse_arguments(ARG "FOLDER_LAYERS_WITH_TESTS;UNSHARED_HEADERS_UNPRECOMPILED"
                        "LIBRARY_BATCH_SIZE;TEST_BATCH_SIZE;TEST_SHARDS;PRECOMPILED" "DEPENDS;TEST_DEPENDS;GROUPS;ENTRY_HEADERS;LEAVING"
                        ${ARGN})
  file(GLOB_RECURSE all_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(ARG_GROUPS)
    norvex_order_past_groups(all_sources "${ARG_GROUPS}")
  endif()
  set(lib_sources ${all_sources})
  list(FILTER lib_sources EXCLUDE REGEX "(_test|_fuzz|_test_support)\\.cpp$|/main(_[a-z_]+)?\\.cpp$")
  set(test_sources ${all_sources})
  list(FILTER test_sources INCLUDE REGEX "_test\\.cpp$")
  set(process_test_sources ${test_sources})
  list(FILTER process_test_sources INCLUDE REGEX "_process_test\\.cpp$")
  list(FILTER test_sources EXCLUDE REGEX "_process_test\\.cpp$")
  set(support_sources ${all_sources})
  list(FILTER support_sources INCLUDE REGEX "_test_support\\.cpp$")
  set(fuzz_sources ${all_sources})
  list(FILTER fuzz_sources INCLUDE REGEX "_fuzz\\.cpp$")

  add_library(norvex_${name} STATIC ${lib_sources})
  target_include_directories(norvex_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(norvex_${name} PUBLIC ${ARG_DEPENDS})
  target_compile_options(norvex_${name} PRIVATE ${norvex_library_optimisation})
  # Every component built on norvex_core compiles with the flags and definitions its headers see
  # (fmt's, the threads'), so its library and tests take core's precompiled headers instead of
  # making the same ones again; core and what lies below it make their own.
  set(pch_owner)
  set(test_pch_owner)
  if(norvex_core IN_LIST ARG_DEPENDS)
    set(pch_owner norvex_core)
    set(test_pch_owner core_tests)
  endif()
  # A library below core whose sources make one batch (platform) parses the common headers in that
  # batch: precompiling them first, for no other unit to take, parses them once more (about 2.7 s
  # of a 3 s library in the optimised build). Its header check then makes its own.
  if(ARG_PRECOMPILED)
    norvex_precompile(norvex_${name} ${ARG_PRECOMPILED})
  elseif(NOT ARG_UNSHARED_HEADERS_UNPRECOMPILED)
    norvex_precompile(norvex_${name} norvex_common.hpp ${pch_owner})
  endif()
  norvex_unity(norvex_${name} ${ARG_LIBRARY_BATCH_SIZE})
  set_target_properties(norvex_${name} PROPERTIES JOB_POOL_COMPILE norvex_heavy_compile)

  set(support_library)
  if(support_sources)
    set(support_library norvex_${name}_test_support)
    add_library(${support_library} STATIC EXCLUDE_FROM_ALL ${support_sources})
    # Helpers may check as they build a fixture, so whatever links them links the test framework.
    target_link_libraries(${support_library} PUBLIC norvex_${name} GTest::gtest)
    target_compile_options(${support_library} PRIVATE ${norvex_library_optimisation})
    norvex_unity(${support_library})
    set_target_properties(${support_library} PROPERTIES JOB_POOL_COMPILE norvex_heavy_compile)
  endif()

  if(test_sources)
    add_executable(${name}_tests ${test_sources})
    target_link_libraries(${name}_tests PRIVATE norvex_${name} ${support_library} ${ARG_TEST_DEPENDS}
                          GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${name}_tests PRIVATE
      NORVEX_TESTDATA_DIR="${PROJECT_SOURCE_DIR}/testdata"
      NORVEX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    norvex_precompile(${name}_tests norvex_test.hpp ${test_pch_owner})
    set(test_batch_size ${NORVEX_TEST_BATCH_SIZE})
    if(ARG_TEST_BATCH_SIZE)
      set(test_batch_size ${ARG_TEST_BATCH_SIZE})
    endif()
    norvex_unity(${name}_tests ${test_batch_size})
    set_target_properties(${name}_tests PROPERTIES JOB_POOL_COMPILE norvex_heavy_compile)
    list(LENGTH test_sources test_count)
    math(EXPR shards "(${test_count} + ${NORVEX_TEST_FILES_PER_SHARD} - 1) / ${NORVEX_TEST_FILES_PER_SHARD}")
    if(ARG_TEST_SHARDS)
      set(shards ${ARG_TEST_SHARDS})
    endif()
    norvex_sharded_test(${name} ${shards} ${name}_tests)
  endif()

  if(NORVEX_INCLUDE_CHECK)
    if(ARG_UNSHARED_HEADERS_UNPRECOMPILED)
      norvex_include_check(${name} "")
    else()
      norvex_include_check(${name} ${pch_owner})
    endif()
  endif()
  if(process_test_sources)
    add_executable(${name}_process_tests ${process_test_sources})
    target_link_libraries(${name}_process_tests PRIVATE norvex_${name} ${support_library} ${ARG_TEST_DEPENDS}
                          GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${name}_process_tests PRIVATE
      NORVEX_TESTDATA_DIR="${PROJECT_SOURCE_DIR}/testdata"
      NORVEX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    norvex_precompile(${name}_process_tests norvex_test.hpp ${test_pch_owner})
    set_target_properties(${name}_process_tests PROPERTIES JOB_POOL_COMPILE norvex_heavy_compile)
    add_test(NAME ${name}_process COMMAND ${name}_process_tests)
  endif()

  # The costs of the folder's entries, those the folder adds after this call included.
  cmake_language(DEFER CALL norvex_test_costs)

  set(folder_layer_scope)
  if(ARG_FOLDER_LAYERS_WITH_TESTS)
    set(folder_layer_scope --tests)
  endif()
  if(ARG_ENTRY_HEADERS)
    list(JOIN ARG_ENTRY_HEADERS "," entry_headers)
    list(APPEND folder_layer_scope --doors ${name}=${entry_headers})
    set_property(GLOBAL APPEND PROPERTY norvex_entry_headers --doors ${name}=${entry_headers})
  endif()
  if(ARG_LEAVING)
    list(JOIN ARG_LEAVING "," leaving_names)
    set_property(GLOBAL APPEND PROPERTY norvex_entry_headers --leaving ${name}=${leaving_names})
  endif()
  add_test(NAME ${name}_folder_layers
           COMMAND ${Python3_EXECUTABLE} ${norvex_scripts_dir}/include-graph ${folder_layer_scope}
                   ${CMAKE_CURRENT_SOURCE_DIR})

  # The replay programs share one compiled main.
  if(fuzz_sources AND NOT TARGET norvex_fuzz_replay_main)
    add_library(norvex_fuzz_replay_main OBJECT ${PROJECT_SOURCE_DIR}/tools/fuzz_replay_main.cpp)
  endif()
  foreach(fuzz_source ${fuzz_sources})
    get_filename_component(stem ${fuzz_source} NAME_WE)
    add_executable(${stem}_replay ${fuzz_source} $<TARGET_OBJECTS:norvex_fuzz_replay_main>)
    target_link_libraries(${stem}_replay PRIVATE norvex_${name})
    add_test(NAME ${stem}_corpus
             COMMAND ${stem}_replay ${PROJECT_SOURCE_DIR}/testdata/fuzz/${stem})
    if(NORVEX_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
      add_executable(${stem} ${fuzz_source})
      target_compile_options(${stem} PRIVATE -fsanitize=fuzzer)
      target_link_options(${stem} PRIVATE -fsanitize=fuzzer)
      target_link_libraries(${stem} PRIVATE norvex_${name})
    endif()
  endforeach()
endfunction()

# norvex_shards_leave_out(NAME PATTERN): the entries that run <NAME>_tests whole or one shard of it
# leave out the tests PATTERN names (GoogleTest's filter, patterns joined by ':'), which entries of
# the component's own run instead. Called in the folder that calls norvex_component, after it.
function(norvex_shards_leave_out name pattern)
  get_property(entries DIRECTORY PROPERTY TESTS)
  list(FILTER entries INCLUDE REGEX "^${name}(\\.[0-9]+)?$")
  foreach(entry ${entries})
    set_property(TEST ${entry} APPEND PROPERTY ENVIRONMENT "GTEST_FILTER=-${pattern}")
  endforeach()
endfunction()
