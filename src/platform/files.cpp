/*
 * Wraps the POSIX file calls so that a failed call comes back as an IoError value. Whole-file
 * reads go through one opener that accepts regular files only, then through a reader that takes
 * over the descriptor and closes it before it returns. ReadableFile and WritableFile own one
 * descriptor each, with -1 meaning none, and moving them hands it over. Errors are taken from
 * errno before any clean-up call, since a close may overwrite it. The one piece of shared state is
 * the process-wide observer told of directory flushes.
 */
#include "platform/files.hpp"
#include "platform/readable_file.hpp"
#include "platform/file_descriptors.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <cerrno>
#include <optional>
#include <string>

#include "platform/fallible_alloc.hpp"
#include "platform/memory.hpp"
#include "platform/forward_error.hpp"

namespace norvex::platform {

namespace fs = std::filesystem;

namespace {

// Repeats an open that a signal interrupted. O_CLOEXEC keeps the descriptor from passing to
// programs this process starts, and the umask still narrows `mode`. The caller owns the descriptor
// returned.
IoResult<int> open_fd(const fs::path& path, int flags, mode_t mode = 0666) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::unexpected(IoError::last());
  return fd;
}

// `is_symlink` can be true only for a status taken with lstat, as stat reports the link's target
// instead.
FileStatus to_status(const struct stat& st) {
  FileStatus s;
  s.is_directory = S_ISDIR(st.st_mode);
  s.is_regular = S_ISREG(st.st_mode);
  s.is_symlink = S_ISLNK(st.st_mode);
  s.size = static_cast<std::uint64_t>(st.st_size);
  return s;
}

}  // namespace

// Opened without blocking, so that a FIFO without a writer cannot hold the run; only a
// regular file (after resolving links, unless `flags` says O_NOFOLLOW) is read, so a device
// cannot feed bytes without end.
IoResult<int> open_regular_fd_at(int directory, const char* name, int flags, struct stat& st) {
  // On success `st` describes the very file that was opened, because it is filled from the
  // descriptor rather than by a second look-up of the name, which could meanwhile reach another
  // file.
  int fd;
  do {
    fd = ::openat(directory, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | flags);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::unexpected(IoError::last());
  if (::fstat(fd, &st) != 0) {
    // The error is saved first because close may change errno.
    IoError e = IoError::last();
    ::close(fd);
    return std::unexpected(e);
  }
  // A directory can be opened read-only, so it is turned away here, with EISDIR rather than the
  // general refusal below.
  if (S_ISDIR(st.st_mode)) {
    ::close(fd);
    return std::unexpected(IoError::from_errno(EISDIR));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::unexpected(IoError::simple(IoErrorKind::InvalidInput, "not a regular file"));
  }
  // Non-blocking mode was wanted only for the open itself. A failure to clear it is ignored, as
  // the flag has no effect on reads of a regular file.
  if (const int status = ::fcntl(fd, F_GETFL); status >= 0) (void)::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  return fd;
}

namespace {

// AT_FDCWD makes a relative path start at the working directory, as with a plain open.
IoResult<int> open_regular_fd(const fs::path& path, struct stat& st) { return open_regular_fd_at(AT_FDCWD, path.c_str(), 0, st); }

}  // namespace

// The descriptor held so far is closed before the new one is taken, and the source is left at -1
// so that its destructor closes nothing. Without the self-check, assigning an object to itself
// would close its own file.
ReadableFile& ReadableFile::operator=(ReadableFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    size_ = other.size_;
    other.fd_ = -1;
  }
  return *this;
}

ReadableFile::~ReadableFile() {
  if (fd_ >= 0) ::close(fd_);
}

// Returns exactly `length` bytes or an error, never a shorter string. It uses pread, which leaves
// the descriptor's position alone, so calls don't depend on their order.
IoResult<std::string> ReadableFile::read_at(std::uint64_t offset, std::size_t length) const {
  // Testing the offset first keeps the subtraction from wrapping below zero. With a size of 10 and
  // an offset of 8, a length of 2 passes and a length of 3 fails.
  if (offset > size_ || length > size_ - offset) {
    return std::unexpected(IoError::simple(IoErrorKind::UnexpectedEof, "range past the end of the file"));
  }
  std::string bytes(length, '\0');
  std::size_t got = 0;
  while (got < length) {
    const ssize_t r = ::pread(fd_, bytes.data() + got, length - got, static_cast<off_t>(offset + got));
    if (r < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(IoError::last());
    }
    // `size_` was given at construction, so a file cut short since then can still end inside an
    // accepted range.
    if (r == 0) return std::unexpected(IoError::simple(IoErrorKind::UnexpectedEof, "range past the end of the file"));
    got += static_cast<std::size_t>(r);
  }
  return bytes;
}

// Comparing whole components keeps "/a/bc" from counting as inside "/a/b", which a comparison of
// characters would allow.
std::optional<fs::path> path_inside(const fs::path& path, const fs::path& folder) {
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
    if (f->empty()) continue;  // the trailing separator of "folder/"
    if (p == path.end() || *p != *f) return std::nullopt;
  }
  fs::path rest;
  for (; p != path.end(); ++p) rest /= *p;
  // Nothing left over means that the two paths are equal, and a folder does not lie inside itself.
  if (rest.empty()) return std::nullopt;
  return rest;
}

// The size kept in the ReadableFile is the one seen at opening; bytes added to the file later stay
// outside the range that read_at accepts.
IoResult<ReadableFile> open_regular_file(const fs::path& path) {
  struct stat st{};
  auto fd = open_regular_fd(path, st);
  if (!fd) return platform::forward_error(fd);
  return ReadableFile(*fd, static_cast<std::uint64_t>(st.st_size));
}

IoResult<LimitedRead> read_file_at_most(const fs::path& path, std::uint64_t max_bytes) {
  struct stat st{};
  auto fd = open_regular_fd(path, st);
  if (!fd) return platform::forward_error(fd);
  return read_open_file_at_most(*fd, st, max_bytes);
}

// Takes over `descriptor` and closes it on each return, so the caller must not close it again.
// `st` must describe that descriptor. Its size is a first estimate only: the file may shrink or
// grow during the read, and a pipe gives no useful size at all.
IoResult<LimitedRead> read_open_file_at_most(int descriptor, const struct stat& st, std::uint64_t max_bytes) {
  // A file known to be too large is not read at all.
  if (static_cast<std::uint64_t>(st.st_size) > max_bytes) {
    ::close(descriptor);
    return LimitedRead{{}, true, static_cast<std::uint64_t>(st.st_size)};
  }
  // Reads one buffer's worth, retrying interrupted reads; stops early only at the end.
  std::optional<IoError> failure;
  // Returns fewer than `n` bytes only at the end of the file or after an error, which it leaves in
  // `failure`. An interrupted read leaves `failure` unset, so the loop tries again.
  auto fill = [&](char* p, std::size_t n) {
    std::size_t got = 0;
    while (got < n && !failure) {
      const ssize_t r = ::read(descriptor, p + got, n - got);
      if (r < 0) {
        if (errno != EINTR) failure = IoError::last();
        continue;
      }
      if (r == 0) break;
      got += static_cast<std::size_t>(r);
    }
    return got;
  };
  std::string bytes;
  std::size_t expected = 0;
  if (S_ISREG(st.st_mode) && st.st_size > 0) {
    // A regular file is read straight into a buffer of its size. Large buffers ask for huge
    // pages: touching tens of MiB page by page costs more than reading them. Either way the
    // buffer is backed in one call before the read fills it, rather than by a fault for each
    // page it reaches: a sheet of a few hundred KiB took as many faults as it has pages.
    expected = static_cast<std::size_t>(st.st_size);
    // Room is reserved first so that the two calls below work on the memory that the read then
    // fills. Running out of memory becomes an ENOMEM error.
    if (!try_reserve(bytes, expected)) {
      ::close(descriptor);
      return std::unexpected(IoError::from_errno(ENOMEM));
    }
    prefer_huge_pages(bytes.data(), expected);
    prepare_pages_for_writing(bytes.data(), expected);
    // The string takes the length that `fill` returns, so a file that shrank gives a shorter
    // string. The buffer is not cleared beforehand, as a plain resize would do.
    bytes.resize_and_overwrite(expected, fill);
  }
  // Beyond the expected size (a file that grew, a pipe) the rest is read in pieces.
  if (bytes.size() == expected) {
    char piece[1 << 16];
    // With an `expected` of 0, as for a pipe or a file that reports no size, the whole content
    // comes through this loop. For an ordinary file it usually makes one read that finds the end.
    for (std::size_t n; !failure && (n = fill(piece, sizeof piece)) > 0;) {
      // With 100,000 bytes held in a capacity of 100,000 and 65,536 more read, 165,536 are needed:
      // 200,000 are asked for first, and just 165,536 if that is refused.
      const std::uint64_t needed = static_cast<std::uint64_t>(bytes.size()) + n;
      // Growth is geometric so that a long pipe costs linear copying in total.
      if (needed > bytes.capacity() &&
          !try_reserve(bytes, std::max<std::uint64_t>(needed, static_cast<std::uint64_t>(bytes.capacity()) * 2)) &&
          !try_reserve(bytes, needed)) {
        ::close(descriptor);
        return std::unexpected(IoError::from_errno(ENOMEM));
      }
      bytes.append(piece, n);
      if (bytes.size() > max_bytes) {
        ::close(descriptor);
        // The size given here is what had been read when the limit was passed, not the full
        // length, which is unknown.
        return LimitedRead{{}, true, bytes.size()};
      }
    }
  }
  ::close(descriptor);
  // Bytes read before an error are dropped; a partial read is never passed off as the file.
  if (failure) return std::unexpected(*failure);
  const std::uint64_t size = bytes.size();
  return LimitedRead{std::move(bytes), false, size};
}

// Takes over `descriptor` in the same way as read_open_file_at_most. Since a file may grow while
// it is read, `piece` may already have had some bytes when `exceeded` is returned, and the caller
// must then discard what it made of them.
IoResult<LimitedRead> read_open_file_in_pieces(int descriptor, const struct stat& st, std::uint64_t max_bytes,
                                               const ReadPiece& piece) {
  if (static_cast<std::uint64_t>(st.st_size) > max_bytes) {
    ::close(descriptor);
    return LimitedRead{{}, true, static_cast<std::uint64_t>(st.st_size)};
  }
  // One buffer, used again for every piece: nothing of the file is held, and no fresh memory
  // is touched however large it is.
  char buffer[1 << 16];
  std::uint64_t size = 0;
  for (;;) {
    const ssize_t r = ::read(descriptor, buffer, sizeof buffer);
    if (r < 0) {
      if (errno == EINTR) continue;
      const IoError failure = IoError::last();
      ::close(descriptor);
      return std::unexpected(failure);
    }
    if (r == 0) break;
    size += static_cast<std::uint64_t>(r);
    // The limit is tested before the piece is handed on. With a limit of 100,000 and full reads,
    // the first 65,536 bytes are passed, and the second read brings the total to 131,072 and is
    // withheld.
    if (size > max_bytes) {
      ::close(descriptor);
      return LimitedRead{{}, true, size};
    }
    piece(std::string_view(buffer, static_cast<std::size_t>(r)));
  }
  ::close(descriptor);
  return LimitedRead{{}, false, size};
}

// No size can exceed the largest 64-bit value, so `exceeded` stays false and need not be looked
// at.
IoResult<std::string> read_file(const fs::path& path) {
  auto read = read_file_at_most(path, std::numeric_limits<std::uint64_t>::max());
  if (!read) return platform::forward_error(read);
  return std::move(read->bytes);
}

IoResult<fs::path> canonical_path(const fs::path& path) {
  // Given a null buffer, realpath allocates the result with malloc, so it must be released with
  // free once copied.
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return std::unexpected(IoError::last());
  fs::path out(resolved);
  ::free(resolved);
  return out;
}



WritableFile& WritableFile::operator=(WritableFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

WritableFile::~WritableFile() {
  if (fd_ >= 0) ::close(fd_);
}

// A write may take only part of the bytes, so the loop goes on from where it stopped. After an
// error, some of the bytes may already be in the file.
IoResult<void> WritableFile::write_all(std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd_, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(IoError::last());
    }
    // Without this, a write that keeps taking nothing would loop for ever.
    if (n == 0) return std::unexpected(IoError::simple(IoErrorKind::WriteZero, "failed to write whole buffer"));
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return {};
}

void WritableFile::reserve_room(std::uint64_t bytes) {
#if defined(__linux__)
  // Zero is refused by fallocate, and a count beyond the range of off_t would turn into a wrong
  // length in the cast below.
  if (fd_ < 0 || bytes == 0 || bytes > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) return;
  // Only a hint: a refusal (no room, or a file system without it) leaves the writes to find out.
  (void)::fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(bytes));
#else
  (void)bytes;
#endif
}

IoResult<void> WritableFile::sync() {
  if (::fsync(fd_) != 0) return std::unexpected(IoError::last());
  return {};
}

// The descriptor is given up before the close, so neither a second call nor the destructor closes
// the number again, when it may belong to another file. EINTR counts as success because Linux has
// released the descriptor by then.
IoResult<void> WritableFile::close() {
  int fd = fd_;
  fd_ = -1;
  if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) return std::unexpected(IoError::last());
  return {};
}

IoResult<WritableFile> create_new_file(const fs::path& path) {
  // O_EXCL with O_CREAT also refuses a dangling symbolic link of that name.
  auto fd = open_fd(path, O_WRONLY | O_CREAT | O_EXCL);
  if (!fd) return platform::forward_error(fd);
  return WritableFile(*fd);
}

IoResult<WritableFile> create_new_read_write_file(const fs::path& path) {
  auto fd = open_fd(path, O_RDWR | O_CREAT | O_EXCL);
  if (!fd) return platform::forward_error(fd);
  return WritableFile(*fd);
}

// Reads by explicit offset, so the position of later writes does not move. `chunk` must be above
// zero, as a read of no bytes looks like the end of the file.
IoResult<bool> WritableFile::read_from_start(std::size_t chunk,
                                             const std::function<bool(std::string_view)>& take) const {
  std::string buffer(chunk, '\0');
  off_t offset = 0;
  for (;;) {
    const ssize_t n = ::pread(fd_, buffer.data(), buffer.size(), offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(IoError::last());
    }
    if (n == 0) return true;
    if (!take(std::string_view(buffer.data(), static_cast<std::size_t>(n)))) return false;
    offset += n;
  }
}

IoResult<WritableFile> create_or_truncate_file(const fs::path& path) {
  auto fd = open_fd(path, O_WRONLY | O_CREAT | O_TRUNC);
  if (!fd) return platform::forward_error(fd);
  return WritableFile(*fd);
}

IoResult<void> hard_link(const fs::path& existing, const fs::path& link) {
  if (::link(existing.c_str(), link.c_str()) != 0) return std::unexpected(IoError::last());
  return {};
}

IoResult<void> rename_replace(const fs::path& from, const fs::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return std::unexpected(IoError::last());
  return {};
}

namespace {

// Atomic so that one thread may set the observer while another flushes a folder.
std::atomic<DirectorySyncObserver> directory_sync_observer{nullptr};

}  // namespace

void set_directory_sync_observer(DirectorySyncObserver observer) { directory_sync_observer.store(observer); }

IoResult<void> sync_directory(const fs::path& path) {
  // An empty path stands for the working directory, as the parent of a bare file name is empty.
  auto fd = open_fd(path.empty() ? fs::path(".") : path, O_RDONLY | O_DIRECTORY);
  if (!fd) return platform::forward_error(fd);
  IoResult<void> result;
  // Some file systems cannot flush a folder and say so with EINVAL; there is nothing more to do.
  if (::fsync(*fd) != 0 && errno != EINVAL) result = std::unexpected(IoError::last());
  ::close(*fd);
  if (result) notify_directory_synced(path);
  return result;
}

void notify_directory_synced(const fs::path& path) {
  // Loaded once, so the pointer tested is the one called even if it is replaced in between.
  if (const DirectorySyncObserver observer = directory_sync_observer.load(); observer != nullptr) observer(path);
}

IoResult<void> remove_file(const fs::path& path) {
  if (::unlink(path.c_str()) != 0) return std::unexpected(IoError::last());
  return {};
}

IoResult<void> make_directory(const fs::path& path) {
  if (::mkdir(path.c_str(), 0777) != 0) return std::unexpected(IoError::last());
  return {};
}

// Works from the path up to the nearest existing ancestor, then makes the missing folders on the
// way back down. If a later step fails, the folders already made stay.
IoResult<void> create_directory_tree(const fs::path& path) {
  if (path.empty()) return {};
  struct stat st{};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return {};
    return std::unexpected(IoError::from_errno(ENOTDIR));
  }
  fs::path parent = path.parent_path();
  // The parent of "/" is "/" itself, so without the second test the recursion would not end there.
  if (!parent.empty() && parent != path) {
    if (auto r = platform::create_directory_tree(parent); !r) return r;
  }
  // EEXIST is accepted because another process may make the folder after the stat. It also covers
  // "a/b/", whose parent "a/b" has just been made by the recursion.
  if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) return std::unexpected(IoError::last());
  return {};
}

IoResult<FileStatus> status_following_links(const fs::path& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return std::unexpected(IoError::last());
  return to_status(st);
}

IoResult<FileStatus> status_of_link(const fs::path& path) {
  struct stat st{};
  if (::lstat(path.c_str(), &st) != 0) return std::unexpected(IoError::last());
  return to_status(st);
}

IoResult<FileIdentity> file_identity(const fs::path& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return std::unexpected(IoError::last());
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// Two failed look-ups are not a match, so a missing file is not even the same as itself.
bool is_same_file(const fs::path& a, const fs::path& b) {
  const auto x = file_identity(a);
  const auto y = file_identity(b);
  return x && y && *x == *y;
}

IoResult<std::vector<std::string>> list_directory(const fs::path& path) {
  DIR* dir = ::opendir(path.c_str());
  if (dir == nullptr) return std::unexpected(IoError::last());
  std::vector<std::string> names;
  for (;;) {
    // readdir returns null both at the end and on an error; only errno tells them apart, so it
    // must be cleared before each call.
    errno = 0;
    struct dirent* entry = ::readdir(dir);
    if (entry == nullptr) {
      if (errno != 0) {
        IoError e = IoError::last();
        ::closedir(dir);
        return std::unexpected(e);
      }
      break;
    }
    std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    names.emplace_back(name);
  }
  ::closedir(dir);
  return names;
}

IoResult<fs::path> current_directory() {
  std::string buffer(4096, '\0');
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
      buffer.resize(std::char_traits<char>::length(buffer.c_str()));
      return fs::path(buffer);
    }
    // ERANGE means the buffer is too small, and it is doubled from 4,096 bytes. The last attempt
    // is made with 2 MiB, after which the error is returned.
    if (errno != ERANGE || buffer.size() > (1u << 20)) return std::unexpected(IoError::last());
    buffer.resize(buffer.size() * 2);
  }
}

// Normalising works on the text alone: "link/../a" becomes "a" even where `link` leads to another
// folder. Use canonical_path when links matter.
IoResult<fs::path> absolute_path(const fs::path& path) {
  if (path.is_absolute()) return path.lexically_normal();
  auto cwd = current_directory();
  if (!cwd) return platform::forward_error(cwd);
  return (*cwd / path).lexically_normal();
}

}  // namespace norvex::platform
