#pragma once

// Holds a process stream's lock for a scope, so that the lines of one listing, stage or report
// are never interleaved with other output of the process.

#include <cstdio>

namespace norvex::cli::inspect {

class StreamLock {
 public:
  explicit StreamLock(std::FILE* stream) : stream_(stream) { ::flockfile(stream_); }
  ~StreamLock() { ::funlockfile(stream_); }
  StreamLock(const StreamLock&) = delete;
  StreamLock& operator=(const StreamLock&) = delete;

 private:
  std::FILE* stream_;
};

}  // namespace norvex::cli::inspect
