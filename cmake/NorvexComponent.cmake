# norvex_component(NAME DEPENDS <libs...> [TEST_DEPENDS <libs...>] [FOLDER_LAYERS_WITH_TESTS])
#
# One component is one static library, norvex_<NAME>, made of every .cpp below the folder
# that calls this, except tests (*_test.cpp), fuzz targets (*_fuzz.cpp), test support
# (*_test_support.cpp) and main.cpp. Test-support sources form norvex_<NAME>_test_support, a
# library that tests and benchmarks link and the shipped program never does.
# Its tests form one GoogleTest binary, <NAME>_tests, registered with ctest, beside a check
# that the top-level folders of the component include each other in no cycle of any length
# (scripts/include-graph; with FOLDER_LAYERS_WITH_TESTS its tests, fuzz targets and test helpers
# count too). Each fuzz target
# is also built as a replay program that runs the committed corpus in testdata/fuzz/<stem>/,
# so that ./test repeats every input the fuzzer once found.
# Tests named *_process_test.cpp form a second binary, <NAME>_process_tests, for tests of state
# that lives once per process (process-wide caches, values worked out on first use): they then
# start from a fresh process instead of whatever the other tests left behind.
#
# Build cost: each library and each test binary precompiles the common standard, fmt and (for
# tests) GoogleTest headers once instead of parsing them again in every source.
# NORVEX_PCH=OFF compiles every source on its own, as a check that each includes what it uses.
#
# NORVEX_UNITY=ON compiles the sources of each library, test binary and the benchmarks in
# batches of NORVEX_UNITY_BATCH_SIZE files, each batch one translation unit: the common headers
# are parsed once per batch instead of once per source. Sources keep their file-local names
# distinct so that any of them can share a batch: two same-named helpers with different
# parameters do not clash there but become overloads, and a call may take the other file's:
# scripts/batch-names (the ctest entry unity_batch_names) fails on such pairs in any batch.
#
# Batches hide a missing include: an earlier source of the batch has already brought it in.
# NORVEX_INCLUDE_CHECK=ON adds, for each component, norvex_<NAME>_include_check: each library
# source on its own and each header alone, as a build file by file would compile them, but
# parsed and checked only, not compiled to code (scripts/syntax-check): a fraction of the cost.
#
# A test binary of more than NORVEX_TEST_FILES_PER_SHARD test sources is registered as several
# ctest entries, <NAME>.1 ... <NAME>.N, each running one GoogleTest shard, so that they run
# beside each other instead of one binary running alone at the end.
option(NORVEX_PCH "Precompile the common headers of each component" ON)
option(NORVEX_UNITY "Compile the sources of each target in batches, one translation unit each" OFF)
set(NORVEX_UNITY_BATCH_SIZE 16 CACHE STRING "Number of sources per batch when NORVEX_UNITY is ON")
option(NORVEX_INCLUDE_CHECK "Check that every source and header of each component includes what it uses" OFF)
set(NORVEX_TEST_FILES_PER_SHARD 40 CACHE STRING "Test sources per ctest entry of a component's test binary")
set(norvex_pch_dir ${CMAKE_CURRENT_LIST_DIR}/pch)
# The sanitized test build compiles the libraries and the test helpers at -O1, the level the
# address sanitizer is meant for: the tests spend most of their run time in library code, which
# runs two to four times faster so. The test sources, most lines run once, stay at -O0, which
# compiles cheaper. Assertions (no NDEBUG) and frame pointers stay for the sanitizers' reports.
# The address checks of that code are calls into the sanitizer's runtime instead of inline code:
# every access is checked as before, the optimiser has far less code to work through (about 13%
# less compile time), and the tests run about 15-20% longer in that code, less than the saving.
set(norvex_library_optimisation)
if(NORVEX_SANITIZE)
  set(norvex_library_optimisation $<$<CONFIG:Debug>:-O1>
      $<$<CONFIG:Debug>:--param=asan-instrumentation-with-call-threshold=0>)
endif()

function(norvex_precompile target header)
  if(NORVEX_PCH)
    target_precompile_headers(${target} PRIVATE ${norvex_pch_dir}/${header})
  endif()
endfunction()

function(norvex_unity target)
  if(NORVEX_UNITY)
    set_target_properties(${target} PROPERTIES
      UNITY_BUILD ON
      UNITY_BUILD_MODE BATCH
      UNITY_BUILD_BATCH_SIZE ${NORVEX_UNITY_BATCH_SIZE})
  endif()
endfunction()

# The component's library sources each on its own (but those a batch already compiles alone),
# and every header of the component that no library source includes first (through a generated
# source holding only its include): a source whose first include is its own header checks that
# header alone too. All of them with the component's precompiled standard and fmt headers, as
# the file-by-file build has them; each is parsed and checked, not compiled to code.
function(norvex_include_check name sources)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.hpp)
  set(first_included)
  foreach(source ${sources})
    file(STRINGS ${source} first REGEX "^#include" LIMIT_COUNT 1)
    if(first MATCHES "^#include \"([^\"]+)\"")
      list(APPEND first_included ${PROJECT_SOURCE_DIR}/src/${CMAKE_MATCH_1})
    endif()
  endforeach()
  # The first source of each batch is compiled with nothing before it but the precompiled
  # headers, as the check would parse it: the library's own batch already checks it (CMake fills
  # the batches in the order of the target's sources, which is this list's).
  set(checked_sources)
  set(index 0)
  foreach(source ${sources})
    if(NOT NORVEX_UNITY OR NOT index EQUAL 0)
      list(APPEND checked_sources ${source})
    endif()
    math(EXPR index "(${index} + 1) % ${NORVEX_UNITY_BATCH_SIZE}")
  endforeach()
  if(NORVEX_UNITY)
    # A test that the batches hold what this list assumes.
    string(REPLACE ";" "\n" checked_text "${checked_sources}")
    file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/include_check_sources.txt CONTENT "${checked_text}\n")
    add_test(NAME ${name}_include_check_coverage
             COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/include-check-coverage
                     ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/norvex_${name}.dir/Unity
                     ${CMAKE_CURRENT_BINARY_DIR}/include_check_sources.txt)
  endif()
  set(header_units)
  foreach(header ${headers})
    if(header IN_LIST first_included)
      continue()
    endif()
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR}/src ${header})
    string(MAKE_C_IDENTIFIER ${relative} unit)
    set(unit_file ${CMAKE_CURRENT_BINARY_DIR}/include_check/${unit}.cpp)
    file(CONFIGURE OUTPUT ${unit_file} CONTENT "#include \"${relative}\"\n")
    list(APPEND header_units ${unit_file})
  endforeach()
  set(target norvex_${name}_include_check)
  add_library(${target} OBJECT ${checked_sources} ${header_units})
  if(NORVEX_PCH)
    target_precompile_headers(${target} REUSE_FROM norvex_${name})
  endif()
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
    CXX_COMPILER_LAUNCHER ${PROJECT_SOURCE_DIR}/scripts/syntax-check)
endfunction()

function(norvex_component name)
  cmake_parse_arguments(ARG "FOLDER_LAYERS_WITH_TESTS" "" "DEPENDS;TEST_DEPENDS" ${ARGN})
  file(GLOB_RECURSE all_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(lib_sources ${all_sources})
  list(FILTER lib_sources EXCLUDE REGEX "(_test|_fuzz|_test_support)\\.cpp$|/main\\.cpp$")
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
  norvex_precompile(norvex_${name} norvex_common.hpp)
  norvex_unity(norvex_${name})

  set(support_library)
  if(support_sources)
    set(support_library norvex_${name}_test_support)
    add_library(${support_library} STATIC EXCLUDE_FROM_ALL ${support_sources})
    # Helpers may check as they build a fixture, so whatever links them links the test framework.
    target_link_libraries(${support_library} PUBLIC norvex_${name} GTest::gtest)
    target_compile_options(${support_library} PRIVATE ${norvex_library_optimisation})
    norvex_unity(${support_library})
  endif()

  if(test_sources)
    add_executable(${name}_tests ${test_sources})
    target_link_libraries(${name}_tests PRIVATE norvex_${name} ${support_library} ${ARG_TEST_DEPENDS}
                          GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${name}_tests PRIVATE
      NORVEX_TESTDATA_DIR="${PROJECT_SOURCE_DIR}/testdata"
      NORVEX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    norvex_precompile(${name}_tests norvex_test.hpp)
    norvex_unity(${name}_tests)
    list(LENGTH test_sources test_count)
    math(EXPR shards "(${test_count} + ${NORVEX_TEST_FILES_PER_SHARD} - 1) / ${NORVEX_TEST_FILES_PER_SHARD}")
    if(shards LESS_EQUAL 1)
      add_test(NAME ${name} COMMAND ${name}_tests)
    else()
      foreach(shard RANGE 1 ${shards})
        math(EXPR shard_index "${shard} - 1")
        add_test(NAME ${name}.${shard} COMMAND ${name}_tests)
        set_tests_properties(${name}.${shard} PROPERTIES
          ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${shard_index}")
      endforeach()
    endif()
  endif()

  if(NORVEX_INCLUDE_CHECK)
    norvex_include_check(${name} "${lib_sources}")
  endif()
  if(process_test_sources)
    add_executable(${name}_process_tests ${process_test_sources})
    target_link_libraries(${name}_process_tests PRIVATE norvex_${name} ${support_library} ${ARG_TEST_DEPENDS}
                          GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${name}_process_tests PRIVATE
      NORVEX_TESTDATA_DIR="${PROJECT_SOURCE_DIR}/testdata"
      NORVEX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    norvex_precompile(${name}_process_tests norvex_test.hpp)
    add_test(NAME ${name}_process COMMAND ${name}_process_tests)
  endif()

  set(folder_layer_scope)
  if(ARG_FOLDER_LAYERS_WITH_TESTS)
    set(folder_layer_scope --tests)
  endif()
  add_test(NAME ${name}_folder_layers
           COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/include-graph ${folder_layer_scope}
                   ${CMAKE_CURRENT_SOURCE_DIR})

  foreach(fuzz_source ${fuzz_sources})
    get_filename_component(stem ${fuzz_source} NAME_WE)
    add_executable(${stem}_replay ${fuzz_source} ${PROJECT_SOURCE_DIR}/tools/fuzz_replay_main.cpp)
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
