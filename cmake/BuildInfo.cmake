# The build identity document is written at every build (the commit and the working-tree
# state change without a reconfigure) and compiled into the program as a constant.
string(TOLOWER "${CMAKE_BUILD_TYPE}" NORVEX_PROFILE)
string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type_upper)
set(NORVEX_COMPILER_FLAGS "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${build_type_upper}}")
get_directory_property(dir_options COMPILE_OPTIONS)
string(APPEND NORVEX_COMPILER_FLAGS " ${dir_options}")
if(CMAKE_BUILD_TYPE STREQUAL "Release")
  set(NORVEX_OPT_LEVEL "3")
else()
  set(NORVEX_OPT_LEVEL "1")
endif()

set(build_info_inc ${CMAKE_BINARY_DIR}/generated/build_info_text.inc)
add_custom_target(norvex_build_info
  COMMAND ${CMAKE_COMMAND}
    -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
    -DOUTPUT=${build_info_inc}
    -DCOMPILER=${CMAKE_CXX_COMPILER}
    -DPROFILE=${NORVEX_PROFILE}
    -DOPT_LEVEL=${NORVEX_OPT_LEVEL}
    -DSANITIZE=${NORVEX_SANITIZE}
    "-DFLAGS=${NORVEX_COMPILER_FLAGS}"
    -P ${PROJECT_SOURCE_DIR}/cmake/WriteBuildInfo.cmake
  BYPRODUCTS ${build_info_inc}
  COMMENT "Recording the build identity"
  VERBATIM)
