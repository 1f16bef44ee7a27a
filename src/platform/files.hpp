#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os_error.hpp"

namespace norvex::platform {

template <class T>
using IoResult = std::expected<T, IoError>;

// Reads a whole file into memory. Design files are parsed from one buffer, never streamed.
// Only a regular file is read (links resolved); anything else fails with InvalidInput.
IoResult<std::string> read_file(const std::filesystem::path& path);

// The same for a file of at most `max_bytes`. A larger file is not read (or, when its size is
// not known beforehand, not read further): `exceeded` is set and `size` holds the size seen.
struct LimitedRead {
  std::string bytes;
  bool exceeded = false;
  std::uint64_t size = 0;
};
IoResult<LimitedRead> read_file_at_most(const std::filesystem::path& path, std::uint64_t max_bytes);

// The same read handed to `piece` a buffer at a time, never held whole, for a reader that only
// digests what it reads. `bytes` stays empty; `exceeded` and `size` are those of the whole read,
// and once the file is found too large no further piece is handed on.
using ReadPiece = std::function<void(std::string_view)>;

// The absolute path with every link and "." or ".." resolved; the path must exist.
IoResult<std::filesystem::path> canonical_path(const std::filesystem::path& path);

// The part of `path` below `folder`, component by component, when `path` lies strictly inside
// it; none otherwise. Neither path is looked up: a caller that must know where a file really is
// compares canonical paths.
std::optional<std::filesystem::path> path_inside(const std::filesystem::path& path, const std::filesystem::path& folder);

// A file opened for writing; closed (without sync) when destroyed.
class WritableFile {
 public:
  WritableFile() = default;
  explicit WritableFile(int fd) : fd_(fd) {}
  WritableFile(WritableFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  WritableFile& operator=(WritableFile&& other) noexcept;
  WritableFile(const WritableFile&) = delete;
  WritableFile& operator=(const WritableFile&) = delete;
  ~WritableFile();

  IoResult<void> write_all(std::string_view bytes);
  // Sets aside room on the disk for the `bytes` about to be written, the file's length left as
  // it is: the writes then find their blocks ready rather than reserving them page by page,
  // which on this machine costs the kernel more than the room taken at once. Where the file
  // system cannot, nothing changes and the writes reserve their room as they go.
  void reserve_room(std::uint64_t bytes);
  // Flushes the file's data to the disk before it is published anywhere.
  IoResult<void> sync();
  IoResult<void> close();
  // For a file opened for reading too: reads it from its start to its end, a chunk of at most
  // `chunk` bytes at a time, handing each to `take`; false as soon as `take` refuses one.
  IoResult<bool> read_from_start(std::size_t chunk, const std::function<bool(std::string_view)>& take) const;

 private:
  int fd_ = -1;
};

// Creates a new file; fails with AlreadyExists when any entry of that name exists
// (a dangling link included), so an existing file is never opened.
IoResult<WritableFile> create_new_file(const std::filesystem::path& path);
// The same, opened for reading as well as writing.
IoResult<WritableFile> create_new_read_write_file(const std::filesystem::path& path);
// Creates or truncates a file.
IoResult<WritableFile> create_or_truncate_file(const std::filesystem::path& path);

// Publishes `existing` under `link`; fails with AlreadyExists rather than replacing.
IoResult<void> hard_link(const std::filesystem::path& existing, const std::filesystem::path& link);
// Renames `from` over `to`, replacing `to` in one step.
IoResult<void> rename_replace(const std::filesystem::path& from, const std::filesystem::path& to);
// Flushes a directory's entries to the disk, so that a rename into it survives a crash.
IoResult<void> sync_directory(const std::filesystem::path& path);
// Called with the folder's path after each successful sync_directory, when set (null by
// default): lets a test see which folders were flushed and when. Process-wide.
using DirectorySyncObserver = void (*)(const std::filesystem::path& path);
void set_directory_sync_observer(DirectorySyncObserver observer);
// Tells the observer, when set, that the folder was flushed (for flushes made another way).
void notify_directory_synced(const std::filesystem::path& path);
IoResult<void> remove_file(const std::filesystem::path& path);

IoResult<void> make_directory(const std::filesystem::path& path);
// Creates the directory and its missing parents; an existing directory is success.
IoResult<void> create_directory_tree(const std::filesystem::path& path);

struct FileStatus {
  bool is_directory = false;
  bool is_regular = false;
  bool is_symlink = false;
  std::uint64_t size = 0;
};
// Metadata following links (a dangling link is an error).
IoResult<FileStatus> status_following_links(const std::filesystem::path& path);
// Metadata of the entry itself (a link is reported as a link).
IoResult<FileStatus> status_of_link(const std::filesystem::path& path);

// Whether both paths, links resolved, name one existing file (the same file reached by two
// spellings, a link or a second hard link). False when either does not exist.
bool is_same_file(const std::filesystem::path& a, const std::filesystem::path& b);

// The device and inode of the file a path reaches (links followed): equal for two names of one
// file, so a set of them finds a second name of a file in one look-up.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  auto operator<=>(const FileIdentity&) const = default;
};
IoResult<FileIdentity> file_identity(const std::filesystem::path& path);

// The names in a directory, in the order the system lists them ("." and ".." left out).
IoResult<std::vector<std::string>> list_directory(const std::filesystem::path& path);

IoResult<std::filesystem::path> current_directory();
IoResult<std::filesystem::path> absolute_path(const std::filesystem::path& path);

}  // namespace norvex::platform
