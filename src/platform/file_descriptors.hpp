#pragma once

// The descriptor-level reads that the path-based reads and the directory handles share; a
// platform-internal header.

#include <sys/stat.h>

#include <cstdint>

#include "platform/files.hpp"

namespace norvex::platform {

// A regular file opened for reading below `directory` (AT_FDCWD for the current one), never
// blocking on a FIFO; `flags` adds open flags (O_NOFOLLOW). `st` receives its metadata.
IoResult<int> open_regular_fd_at(int directory, const char* name, int flags, struct stat& st);
// Reads the opened file whole, at most `max_bytes`, and closes it.
IoResult<LimitedRead> read_open_file_at_most(int descriptor, const struct stat& st, std::uint64_t max_bytes);
// The same, each piece handed to `piece` as it is read (see ReadPiece).
IoResult<LimitedRead> read_open_file_in_pieces(int descriptor, const struct stat& st, std::uint64_t max_bytes,
                                               const ReadPiece& piece);

}  // namespace norvex::platform
