# How many compiles of libraries and tests run at once, bounded by memory.
#
# Ninja runs as many steps at once as the machine has cores (plus two), whatever each needs. The
# units of the libraries and test binaries peak at 0.4 to 2.0 GB in the sanitized test build
# (the design tests' largest batch of 10 at 2.0, the multi-board tests' single batch at 1.9, the
# refactor library's first batch and the command tests' at 1.8-1.9, the design library's batches
# of 18 at 1.6-1.9), about 1.5 GB on average over the time they run; the other steps are far
# smaller (each header parsed alone by the include check peaks at about 0.2 GB, none above 0.65).
# norvex_component compiles the libraries' and tests' units in the Ninja pool
# norvex_heavy_compile, sized here so that the units running at once, at that average, take at
# most four fifths of the memory the build may use, the rest being left to the units above the
# average and to the small steps beside them:
#   norvex_heavy_compile = max(1, memory * 4 / 5 / NORVEX_UNIT_MB)
# The memory is what the machine (or the control group the build runs in, if it sets a limit)
# has available when the build is configured, unless NORVEX_BUILD_MEMORY_MB gives it. On a
# machine of few cores and ample memory the pool is larger than ninja's job count and bounds nothing.
# Other generators than Ninja ignore the pool.
#
# On a machine of 15 cores and 24 GB, idle, the pool runs 11 or 12 units at once (the header
# checks, links and the fuzz replays' sources fill the other jobs). A pool of only the largest
# targets' units (the design and prepared-graphics libraries and tests, the command, refactor and
# review tests), five at once, set the wall time of a build there: those units were more than 40%
# of its compile time, and from the middle of the build on they ran five at once while the other
# cores had nothing left to do. Replayed on 17 jobs from the times of a cold test build and the
# peak of each step (the steps not measured counted at the peak of their kind), the build takes
# 344 s instead of 470 with 12 at once, and the sum of the peaks of the steps running at one
# moment is at most 20.1 GiB instead of 22.8: with every unit in the pool, the large units of the
# other components no longer run beside it all at once.
# The components with the longest chains of units are added first (CMakeLists.txt), so that
# ninja starts their units first instead of at the end of a build.
set(NORVEX_BUILD_MEMORY_MB "" CACHE STRING
    "Memory the compiles of this build may use at once, in MB (empty: what is available when configured)")
set(NORVEX_UNIT_MB 1500 CACHE STRING "Average peak memory of the units of the libraries and tests, in MB")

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
math(EXPR norvex_heavy_jobs "${norvex_build_memory} * 4 / 5 / ${NORVEX_UNIT_MB}")
if(norvex_heavy_jobs LESS 1)
  set(norvex_heavy_jobs 1)
endif()
set_property(GLOBAL APPEND PROPERTY JOB_POOLS norvex_heavy_compile=${norvex_heavy_jobs})
message(STATUS "Compiles of libraries and tests at once for ${norvex_build_memory} MB: ${norvex_heavy_jobs}")
