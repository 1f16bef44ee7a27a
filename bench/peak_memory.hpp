#pragma once

#include <sys/resource.h>

#include <cstdint>

// The largest resident size the benchmark process has reached so far, in KiB.
inline std::int64_t peak_rss_kib() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}
