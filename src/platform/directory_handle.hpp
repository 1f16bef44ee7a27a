#pragma once

// A folder held open by its descriptor, and everything below it reached from that descriptor
// one name at a time, never through a link: a writer given such a handle writes inside that
// folder and nowhere else, even when another process swaps a link into the tree meanwhile (a
// link met on the way is an error, ELOOP or ENOTDIR, never followed).

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/files.hpp"

namespace norvex::platform {

class DirectoryHandle {
 public:
  DirectoryHandle() = default;
  DirectoryHandle(DirectoryHandle&& other) noexcept : fd_(other.fd_), path_(std::move(other.path_)) { other.fd_ = -1; }
  DirectoryHandle& operator=(DirectoryHandle&& other) noexcept;
  DirectoryHandle(const DirectoryHandle&) = delete;
  DirectoryHandle& operator=(const DirectoryHandle&) = delete;
  ~DirectoryHandle();

  // Opens an existing folder whose last component is not a link.
  static IoResult<DirectoryHandle> open(const std::filesystem::path& path);

  // A second handle of the same folder, held apart from this one.
  IoResult<DirectoryHandle> duplicate() const;

  // The path the handle was reached by; for messages and the sync observer only.
  const std::filesystem::path& path() const { return path_; }
  // The device and inode of the folder held.
  IoResult<FileIdentity> identity() const;

  // The child folder `name`, created first when `create` is set (an existing folder accepted).
  IoResult<DirectoryHandle> child(std::string_view name, bool create) const;
  // Creates the child folder `name`, one level; an existing entry of that name fails.
  IoResult<DirectoryHandle> make_child(std::string_view name) const;
  // The folder below reached segment by segment through `relative` (plain names only: a root,
  // "." or ".." is refused with InvalidInput), each missing one created when `create` is set.
  IoResult<DirectoryHandle> descend(const std::filesystem::path& relative, bool create) const;

  IoResult<WritableFile> create_or_truncate(std::string_view name) const;
  // Fails with AlreadyExists when any entry of that name exists, a link included.
  IoResult<WritableFile> create_new(std::string_view name) const;
  // The regular file `name` whole, at most `max_bytes` (not through a link).
  IoResult<LimitedRead> read_at_most(std::string_view name, std::uint64_t max_bytes) const;
  // The same read handed on a piece at a time (see ReadPiece).
  IoResult<LimitedRead> read_in_pieces(std::string_view name, std::uint64_t max_bytes, const ReadPiece& piece) const;
  // The metadata of the entry itself, or none when there is no entry of that name.
  IoResult<std::optional<FileStatus>> status(std::string_view name) const;
  // A descriptor of the entry itself that neither reads nor writes it (a link is not followed),
  // which keeps the file it names alive while it is open; none when there is no such entry or it
  // cannot be had. The caller closes it.
  std::optional<int> hold_entry(std::string_view name) const;
  IoResult<void> remove_file(std::string_view name) const;
  // Renames `from` over `to`, both in this folder, in one step.
  IoResult<void> rename_replace(std::string_view from, std::string_view to) const;
  // Flushes the folder's entries to the disk; the directory sync observer sees `path()`.
  IoResult<void> sync() const;

 private:
  DirectoryHandle(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
  int fd_ = -1;
  std::filesystem::path path_;
};

// Why a walk through real folders stopped: at an entry on the way that is not a real folder (a
// link, a file, a device), named by the route walked up to and including it, or at a failure of
// the file system.
struct RealFolderError {
  std::optional<std::filesystem::path> not_real;
  bool link = false;  // the entry that is not a real folder is a link (or became one meanwhile)
  IoError io;         // when `not_real` is empty
};
template <class T>
using RealFolderResult = std::expected<T, RealFolderError>;

// The child folder `name` of `at`, which must be a real folder: a missing one is created first
// when `create` is set (`created`, when given, tells whether this step made it), and is otherwise
// the not-found error. The entry is examined without following it and then opened with
// O_NOFOLLOW|O_DIRECTORY, so a link met at either moment is refused.
RealFolderResult<DirectoryHandle> step_into_real_folder(const DirectoryHandle& at, std::string_view name, bool create,
                                                        bool* created = nullptr);

// The folder below `at` reached through each segment of `relative` by `step_into_real_folder`.
RealFolderResult<DirectoryHandle> descend_real_folders(const DirectoryHandle& at, const std::filesystem::path& relative,
                                                       bool create);

// The folder at `path`, made absolute by text (its "." and ".." settled by text, links not
// resolved) and walked from the file system's root by `step_into_real_folder`, so that every
// folder on the way, and the folder itself, is a real folder: an output placed there is placed
// where its path says and nowhere a link leads. `created` tells whether the walk made the last
// folder.
struct RealFolder {
  DirectoryHandle handle;
  bool created = false;
};
RealFolderResult<RealFolder> open_real_folder(const std::filesystem::path& path, bool create);

}  // namespace norvex::platform
