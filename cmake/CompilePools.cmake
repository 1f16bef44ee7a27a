# How many heavy compiles run at once, bounded by memory.
#
# Ninja runs as many compiles at once as the machine has cores (plus two), whatever each needs.
# Most translation units of this project peak at about a gigabyte, none of the others above about
# 1.8 GB (the design review library's single batch; the multi-board and sheet record tests'
# single batches at 1.8 and 1.7 GB), but the targets that norvex_component marks HEAVY_UNITS or
# HEAVY_TEST_UNITS have many such units that are ready at the same moment, early in a build, and
# a build of many cores would start all of them together. Those units run in the Ninja pool norvex_heavy_compile, sized here
# so that they take at most half of the memory the build may use; the other half is left to the
# other units, which ninja's job count bounds as before:
#   norvex_heavy_compile = max(1, memory / 2 / NORVEX_HEAVY_UNIT_MB)
# The memory is what the machine (or the control group the build runs in, if it sets a limit)
# has available when the build is configured, unless NORVEX_BUILD_MEMORY_MB gives it. On a
# machine of few cores and ample memory the pool is larger than ninja's job count and bounds nothing.
# The components with such units are added first (CMakeLists.txt), so that ninja starts their
# units first and the pool is busy from the start of a build instead of running alone at its end.
# Other generators than Ninja ignore the pool. NORVEX_HEAVY_UNIT_MB is the largest such unit's peak
# with a little room: in the sanitized test build the design tests' largest batch of 10 peaks at
# 2.0 GB, the refactor and command tests' batches of 18 at 1.8 and 1.7 GB and the design
# library's batches of 12 at up to 1.6 GB. The pool holds more than half of the build's compile
# time, so that its width sets the wall time of a build on many cores. Those batch sizes (16 and
# 16 for the design library and tests, one batch for the refactor and command tests, before)
# take 3% more compile time in all, as each batch parses the headers its sources share again,
# but their largest unit peaks at 2.0 GB instead of 2.3, and the other large units (the refactor
# library in two batches instead of one, the schematic and board tests in even batches) at 1.8
# instead of 2.5: a machine of 24 GB runs five of them at once instead of four, while the steps
# running at one moment need less memory than before (the sum of their peaks, replayed on 17
# jobs: 20.4 GiB instead of 21.8); one of 8 GB still runs one.
set(NORVEX_BUILD_MEMORY_MB "" CACHE STRING
    "Memory the compiles of this build may use at once, in MB (empty: what is available when configured)")
set(NORVEX_HEAVY_UNIT_MB 2050 CACHE STRING "Peak memory of one unit of a HEAVY_UNITS target, in MB")

function(norvex_available_memory_mb out)
  set(memory)
  if(EXISTS /proc/meminfo)
    file(STRINGS /proc/meminfo line REGEX "^MemAvailable:")
    string(REGEX MATCH "[0-9]+" kb "${line}")
    if(kb)
      math(EXPR memory "${kb} / 1024")
    endif()
  endif()
  if(NOT memory)
    cmake_host_system_information(RESULT memory QUERY AVAILABLE_PHYSICAL_MEMORY)
  endif()
  # A control group's limit, less what the group already uses (cgroup v2, then v1). An unset
  # limit reads as "max" or as a number near 2^63, which the length test leaves out.
  foreach(pair "memory.max;memory.current" "memory/memory.limit_in_bytes;memory/memory.usage_in_bytes")
    list(GET pair 0 limit_file)
    list(GET pair 1 usage_file)
    if(EXISTS /sys/fs/cgroup/${limit_file} AND EXISTS /sys/fs/cgroup/${usage_file})
      file(READ /sys/fs/cgroup/${limit_file} limit)
      file(READ /sys/fs/cgroup/${usage_file} usage)
      string(STRIP "${limit}" limit)
      string(STRIP "${usage}" usage)
      string(LENGTH "${limit}" digits)
      if(limit MATCHES "^[0-9]+$" AND usage MATCHES "^[0-9]+$" AND digits LESS 16)
        math(EXPR group_free "(${limit} - ${usage}) / 1048576")
        if(group_free LESS memory)
          set(memory ${group_free})
        endif()
      endif()
    endif()
  endforeach()
  set(${out} ${memory} PARENT_SCOPE)
endfunction()

if(NORVEX_BUILD_MEMORY_MB)
  set(norvex_build_memory ${NORVEX_BUILD_MEMORY_MB})
else()
  norvex_available_memory_mb(norvex_build_memory)
endif()
math(EXPR norvex_heavy_jobs "${norvex_build_memory} / 2 / ${NORVEX_HEAVY_UNIT_MB}")
if(norvex_heavy_jobs LESS 1)
  set(norvex_heavy_jobs 1)
endif()
set_property(GLOBAL APPEND PROPERTY JOB_POOLS norvex_heavy_compile=${norvex_heavy_jobs})
message(STATUS "Heavy compiles at once for ${norvex_build_memory} MB: ${norvex_heavy_jobs}")
