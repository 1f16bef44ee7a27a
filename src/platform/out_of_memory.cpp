/*
 * Flushes standard output, then writes the fixed line straight to the standard error descriptor.
 */
#include "platform/out_of_memory.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace norvex::platform {

void report_out_of_memory() noexcept {
  std::fflush(stdout);
  const char* p = kOutOfMemoryMessage;
  std::size_t left = sizeof kOutOfMemoryMessage - 1;
  while (left > 0) {
    const ssize_t n = ::write(STDERR_FILENO, p, left);
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes also gives up, as retrying could loop forever.
    if (n <= 0) return;
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

}  // namespace norvex::platform
