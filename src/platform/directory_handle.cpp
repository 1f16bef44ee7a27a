/*
 * Folders are opened as descriptors, and each operation on an entry goes through an `*at` system
 * call relative to the held descriptor, so renaming or replacing the path meanwhile does not
 * redirect it. Entry names pass `plain_name` first, because O_NOFOLLOW guards just the last
 * component of a path; with one name per call, the last component is the whole of it. Deeper walks
 * repeat that single step, and each step's handle replaces its parent's. The free functions at the
 * end build on `status`, `make_child` and `child` to tell an entry that is not a real folder from
 * a file system failure.
 */
#include "platform/directory_handle.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "platform/file_descriptors.hpp"
#include "platform/forward_error.hpp"

namespace norvex::platform {

namespace fs = std::filesystem;

namespace {

constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Retries when a signal interrupts the open. `mode` matters just for flags with O_CREAT and is
// narrowed by the umask; close-on-exec is added here, so callers may omit it.
IoResult<int> open_at(int directory, const std::string& name, int flags, mode_t mode = 0666) {
  int fd;
  do {
    fd = ::openat(directory, name.c_str(), flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::unexpected(IoError::last());
  return fd;
}

// One name of this folder: no separator, not "." or "..", not empty.
IoResult<std::string> plain_name(std::string_view name) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos) {
    return std::unexpected(IoError::simple(IoErrorKind::InvalidInput, "not a plain name inside the folder"));
  }
  return std::string(name);
}

}  // namespace

// Closes the folder held so far before taking the other's descriptor. The source is left at -1 so
// that its destructor does not close what now belongs here, and the self check keeps a self-move
// from closing its own folder.
DirectoryHandle& DirectoryHandle::operator=(DirectoryHandle&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    other.fd_ = -1;
  }
  return *this;
}

DirectoryHandle::~DirectoryHandle() {
  if (fd_ >= 0) ::close(fd_);
}

IoResult<DirectoryHandle> DirectoryHandle::duplicate() const {
  const int fd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return std::unexpected(IoError::last());
  return DirectoryHandle(fd, path_);
}

// O_NOFOLLOW covers the last component alone: links earlier in `path` are followed.
// `open_real_folder` walks from the root to rule those out as well.
IoResult<DirectoryHandle> DirectoryHandle::open(const fs::path& path) {
  auto fd = open_at(AT_FDCWD, path.native(), kDirectoryFlags);
  if (!fd) return platform::forward_error(fd);
  return DirectoryHandle(*fd, path);
}

// Asked of the descriptor, not of `path_`, so the answer stays that of the held folder after a
// rename. Inode numbers are unique within one device, hence the pair.
IoResult<FileIdentity> DirectoryHandle::identity() const {
  struct stat st{};
  if (::fstat(fd_, &st) != 0) return std::unexpected(IoError::last());
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

IoResult<DirectoryHandle> DirectoryHandle::child(std::string_view name, bool create) const {
  auto plain = plain_name(name);
  if (!plain) return platform::forward_error(plain);
  // EEXIST is accepted whatever the entry is; if it is a file or a link, the open below refuses it
  // through O_DIRECTORY and O_NOFOLLOW.
  if (create && ::mkdirat(fd_, plain->c_str(), 0777) != 0 && errno != EEXIST) return std::unexpected(IoError::last());
  auto fd = open_at(fd_, *plain, kDirectoryFlags);
  if (!fd) return platform::forward_error(fd);
  return DirectoryHandle(*fd, path_ / *plain);
}

IoResult<DirectoryHandle> DirectoryHandle::make_child(std::string_view name) const {
  auto plain = plain_name(name);
  if (!plain) return platform::forward_error(plain);
  if (::mkdirat(fd_, plain->c_str(), 0777) != 0) return std::unexpected(IoError::last());
  return child(*plain, false);
}

// Folders created before a failing segment stay: "a/../b" with `create` makes "a" and is then
// refused at "..".
IoResult<DirectoryHandle> DirectoryHandle::descend(const fs::path& relative, bool create) const {
  if (relative.has_root_path()) return std::unexpected(IoError::simple(IoErrorKind::InvalidInput, "not a relative path"));
  // Opening "." gives the walk a handle of its own to replace at each step, and makes an empty
  // `relative` yield this same folder.
  auto fd = open_at(fd_, ".", kDirectoryFlags);
  if (!fd) return platform::forward_error(fd);
  DirectoryHandle at(*fd, path_);
  for (const fs::path& segment : relative) {
    if (segment.empty()) continue;  // a trailing separator
    auto next = at.child(segment.native(), create);
    if (!next) return platform::forward_error(next);
    at = std::move(*next);
  }
  return at;
}

IoResult<WritableFile> DirectoryHandle::create_or_truncate(std::string_view name) const {
  auto plain = plain_name(name);
  if (!plain) return platform::forward_error(plain);
  // O_TRUNC empties an existing file at the open itself, so its old bytes are gone before anything
  // is written.
  auto fd = open_at(fd_, *plain, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW);
  if (!fd) return platform::forward_error(fd);
  return WritableFile(*fd);
}

IoResult<WritableFile> DirectoryHandle::create_new(std::string_view name) const {
  auto plain = plain_name(name);
  if (!plain) return platform::forward_error(plain);
  auto fd = open_at(fd_, *plain, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW);
  if (!fd) return platform::forward_error(fd);
  return WritableFile(*fd);
}

IoResult<LimitedRead> DirectoryHandle::read_at_most(std::string_view name, std::uint64_t max_bytes) const {
  auto plain = plain_name(name);
  if (!plain) return platform::forward_error(plain);
  struct stat st{};
  auto fd = open_regular_fd_at(fd_, plain->c_str(), O_NOFOLLOW, st);
  if (!fd) return platform::forward_error(fd);
  // The read closes the descriptor, so it is not closed here on either outcome.
  return read_open_file_at_most(*fd, st, max_bytes);
}

IoResult<LimitedRead> DirectoryHandle::read_in_pieces(std::string_view name, std::uint64_t max_bytes,
                                                      const ReadPiece& piece) const {
  auto plain = plain_name(name);
  if (!plain) return platform::forward_error(plain);
  struct stat st{};
  auto fd = open_regular_fd_at(fd_, plain->c_str(), O_NOFOLLOW, st);
  if (!fd) return platform::forward_error(fd);
  return read_open_file_in_pieces(*fd, st, max_bytes, piece);
}

IoResult<std::optional<FileStatus>> DirectoryHandle::status(std::string_view name) const {
  auto plain = plain_name(name);
  if (!plain) return platform::forward_error(plain);
  struct stat st{};
  if (::fstatat(fd_, plain->c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    // A missing entry is a success holding an empty optional, so callers test two levels: the
    // result, then the optional.
    if (errno == ENOENT) return std::optional<FileStatus>();
    return std::unexpected(IoError::last());
  }
  FileStatus status;
  status.is_directory = S_ISDIR(st.st_mode);
  status.is_regular = S_ISREG(st.st_mode);
  status.is_symlink = S_ISLNK(st.st_mode);
  // For a link this is the length of its target text, not the size of the file it points to.
  status.size = static_cast<std::uint64_t>(st.st_size);
  return std::optional<FileStatus>(status);
}

std::optional<int> DirectoryHandle::hold_entry(std::string_view name) const {
  auto plain = plain_name(name);
  if (!plain) return std::nullopt;
  // O_PATH needs no read permission on the file itself. While the descriptor is open, the file's
  // inode number cannot be reused for another file.
  const int held = ::openat(fd_, plain->c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (held < 0) return std::nullopt;
  return held;
}

IoResult<void> DirectoryHandle::remove_file(std::string_view name) const {
  auto plain = plain_name(name);
  if (!plain) return platform::forward_error(plain);
  // With flags 0 a folder is refused, and a link is removed itself, not its target.
  if (::unlinkat(fd_, plain->c_str(), 0) != 0) return std::unexpected(IoError::last());
  return {};
}

IoResult<void> DirectoryHandle::rename_replace(std::string_view from, std::string_view to) const {
  auto source = plain_name(from);
  if (!source) return platform::forward_error(source);
  auto target = plain_name(to);
  if (!target) return platform::forward_error(target);
  if (::renameat(fd_, source->c_str(), fd_, target->c_str()) != 0) return std::unexpected(IoError::last());
  return {};
}

IoResult<void> DirectoryHandle::sync() const {
  // Some file systems cannot flush a folder and say so with EINVAL; there is nothing more to do.
  if (::fsync(fd_) != 0 && errno != EINVAL) return std::unexpected(IoError::last());
  // Reached after EINVAL too, so the observer also hears of folders whose file system cannot flush
  // them.
  notify_directory_synced(path_);
  return {};
}

RealFolderResult<DirectoryHandle> step_into_real_folder(const DirectoryHandle& at, std::string_view name, bool create,
                                                        bool* created) {
  const auto failed = [](IoError error) { return std::unexpected(RealFolderError{std::nullopt, false, std::move(error)}); };
  const fs::path so_far = at.path() / std::string(name);
  // With `at` reached by "/w/out" and the name "link", the error names "/w/out/link".
  const auto not_real = [&](bool link) { return std::unexpected(RealFolderError{so_far, link, {}}); };
  auto present = at.status(name);
  if (!present) return failed(std::move(present.error()));
  if (!*present) {
    if (!create) return failed(IoError::from_errno(ENOENT));
    auto made = at.make_child(name);
    if (made) {
      // Written just when this step made the folder and never set to false, so a caller that
      // reuses the flag resets it first.
      if (created != nullptr) *created = true;
      return std::move(*made);
    }
    // Another process made the entry between the look and the creation. It is looked at again and
    // judged like one that had been there from the start.
    if (!made.error().is(IoErrorKind::AlreadyExists)) return failed(std::move(made.error()));
    present = at.status(name);
    if (!present) return failed(std::move(present.error()));
  }
  // Still missing here means the entry that blocked the creation vanished before the second look.
  if (!*present) return not_real(false);
  if ((*present)->is_symlink || !(*present)->is_directory) return not_real((*present)->is_symlink);
  auto opened = at.child(name, false);
  if (!opened) {
    // The folder was removed between the look and the open, which is reported as a plain not-found
    // error.
    if (opened.error().is(IoErrorKind::NotFound)) return failed(std::move(opened.error()));
    // A folder a moment ago that cannot be opened as one without following a link: swapped.
    return not_real(true);
  }
  return std::move(*opened);
}

RealFolderResult<DirectoryHandle> descend_real_folders(const DirectoryHandle& at, const fs::path& relative, bool create) {
  // The first folder is stepped into from `at` itself, so that a handle of `at`'s own folder is
  // opened only for a path that names no folder below it: a bundle reaches a folder for each of
  // its files, several times over.
  std::optional<DirectoryHandle> here;
  for (const fs::path& segment : relative) {
    if (segment.empty()) continue;  // a trailing separator
    // `here` is replaced after the step has succeeded, so the parent stays open while its child is
    // looked up.
    auto next = step_into_real_folder(here ? *here : at, segment.native(), create);
    if (!next) return std::unexpected(std::move(next.error()));
    here = std::move(*next);
  }
  if (here) return std::move(*here);
  // No segment was walked. `at` is borrowed and cannot be copied, so an empty descent opens a
  // separate handle of the same folder.
  auto same = at.descend(fs::path(), false);
  if (!same) return std::unexpected(RealFolderError{std::nullopt, false, std::move(same.error())});
  return std::move(*same);
}

RealFolderResult<RealFolder> open_real_folder(const fs::path& path, bool create) {
  std::error_code error;
  fs::path absolute = fs::absolute(path, error);
  if (error) return std::unexpected(RealFolderError{std::nullopt, false, IoError::from_errno(error.value())});
  // Settling ".." by text turns "/w/gone/../link" into "/w/link", so "gone" is neither visited nor
  // created, and no ".." reaches `plain_name`.
  absolute = absolute.lexically_normal();
  auto at = DirectoryHandle::open(absolute.root_path());
  if (!at) return std::unexpected(RealFolderError{std::nullopt, false, std::move(at.error())});
  bool created = false;
  for (const fs::path& component : absolute.relative_path()) {
    if (component.empty()) continue;  // the trailing separator of "out/"
    // Reset at each real component, so the flag ends up describing the last one. The skip above
    // comes first on purpose: for "/w/new/" the empty final component must not clear what "new"
    // set. A bare root takes no step and reports false.
    created = false;
    auto next = step_into_real_folder(*at, component.native(), create, &created);
    if (!next) return std::unexpected(std::move(next.error()));
    *at = std::move(*next);
  }
  return RealFolder{std::move(*at), created};
}

}  // namespace norvex::platform
