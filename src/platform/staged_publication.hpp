#pragma once

// Every file the program writes is published so that it is never seen half-written: the bytes
// go to a new file beside the destination, created exclusively (never through an existing entry
// or a link), written in full, flushed to disk and closed; optionally read back and checked;
// and only then put under the destination's name in one step, after which the folder is
// flushed. Whatever fails, the destination is as it was and the staged file is removed.

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/directory_handle.hpp"
#include "platform/files.hpp"
#include "platform/os_error.hpp"

namespace norvex::platform {

class ReplacedFiles;
class FolderFlushes;
class FileFlushes;
struct PendingFlush;

// What the part of a temporary name between its prefix and its counter shows.
enum class NameStamp {
  ProcessId,        // the process's identifier
  PublicationTime,  // nanoseconds since 1970 of the system clock, read once per publication
};

// One family of temporary names, "{prefix}{stamp}{separator}{counter}.tmp", with its own
// process-wide counter: every attempt of every publication of the family takes the next value,
// so two names handed out in one process never repeat. Uniqueness against other processes and
// leftover files rests on the exclusive creation, which moves on to the next name.
class TemporaryNames {
 public:
  TemporaryNames(std::string_view prefix, NameStamp stamp, char separator, int tries, std::string_view exhausted)
      : prefix_(prefix), stamp_(stamp), separator_(separator), tries_(tries), exhausted_(exhausted) {}
  TemporaryNames(const TemporaryNames&) = delete;
  TemporaryNames& operator=(const TemporaryNames&) = delete;

  std::string name(std::uint64_t stamp, std::uint64_t counter) const;
  // The stamp a publication starting now puts in its names.
  std::uint64_t current_stamp() const;
  // The counter value the next attempt will take.
  std::uint64_t next_counter() const { return counter_.load(); }
  std::uint64_t take_counter() { return counter_.fetch_add(1); }
  // How many names one publication tries before it gives up.
  int tries() const { return tries_; }
  // The message of the AlreadyExists error of a publication that found every name taken.
  std::string_view exhausted_message() const { return exhausted_; }

 private:
  std::string_view prefix_;
  NameStamp stamp_;
  char separator_;
  int tries_;
  std::string_view exhausted_;
  std::atomic<std::uint64_t> counter_{0};
};

// The products of the commands: ".norvex-skelder-output-{process id}-{counter}.tmp", 64 tries.
TemporaryNames& staged_output_names();
// The schematic and board files written back by staged replacement, one counter for both:
// ".norvex-tembly.{time}.{counter}.tmp", 128 tries.
TemporaryNames& staged_replacement_names();
// The files of a design-review bundle: ".design-review-stage-{process id}-{counter}.tmp", 64
// tries, "Could not reserve a review staging file".
TemporaryNames& staged_review_names();

// How a staged file takes its destination's name.
enum class Publication {
  Replace,           // renamed over the destination in one step
  WithoutReplacing,  // linked under the destination's name, which fails when the name is taken
};

struct PublishOptions {
  Publication how = Publication::Replace;
  // Creates the destination's folder and its missing parents first (they stay after a failure).
  bool create_folders = false;
  // When set, the staged file is read back and its bytes handed to the check; false refuses
  // them and the destination is left alone.
  std::function<bool(std::string_view bytes)> check;
  // The stamp of the names instead of the current one (a test's fixed time).
  std::optional<std::uint64_t> stamp;
  // Inside a held folder only: just before the rename the destination is looked at again (the
  // entry itself, never through a link); anything but nothing or a regular file there fails at
  // Step::DestinationNotRegular and the destination is left alone.
  bool destination_regular_or_missing = false;
  // Inside a held folder only: called once the staged file is complete, before the check and the
  // rename. Tests change the tree under a running publication with it.
  std::function<void()> before_placing;
  // Inside a held folder only: the file the rename replaces, if any, is held open across the
  // rename and handed here, so that freeing its data is left to whoever closes it.
  ReplacedFiles* replaced = nullptr;
  // Inside a held folder only: the folder's flush after the rename is left to `flushes`, which
  // makes it once for all the renames in it (a folder it cannot keep is flushed at once).
  FolderFlushes* flushes = nullptr;
};

struct PublishError {
  enum class Step {
    CreateFolder,  // path: the folder
    NamesTaken,    // every name tried was taken; path: the destination, source: AlreadyExists
    CreateStaged,  // creating the staged file failed (nothing was created); path: the staged file
    WriteStaged,   // writing, flushing or closing it failed; path: the staged file
    ReadBack,      // path: the staged file
    CheckRefused,  // path: the staged file; source carries nothing
    DestinationNotRegular,  // the destination became something else than a regular file; path: it
    Publish,       // the rename or link failed; path: the destination
    SyncFolder,    // the file is published but its folder could not be flushed; path: the folder
  };
  // The staged file of a failed publication that could not be removed afterwards.
  struct Leftover {
    std::filesystem::path path;
    IoError source;
  };
  Step step;
  std::filesystem::path path;
  IoError source;
  std::optional<Leftover> leftover;
};

template <class T>
using PublishResult = std::expected<T, PublishError>;

// Publishes the pieces, in order, as one file at `destination`, staged under a name of `names`
// in the destination's folder (a bare file name: the current directory).
PublishResult<void> publish_staged(const std::filesystem::path& destination,
                                   std::initializer_list<std::string_view> pieces, TemporaryNames& names,
                                   const PublishOptions& options);

// The same publication inside a folder held open: the staged file is created beside `name` in
// `folder`, written, flushed, read back and checked, and renamed over `name`, every step from
// the folder's descriptor (never through a link), and the folder is flushed. `options.how`
// must be Replace; `options.create_folders` does not apply.
PublishResult<void> publish_staged_at(const DirectoryHandle& folder, std::string_view name, std::string_view bytes,
                                      TemporaryNames& names, const PublishOptions& options);

// The publication inside a held folder in its two steps, for a file made away from its turn:
// staged now (created beside its destination, written, flushed and closed, every step from the
// folder's descriptor), placed later (read back and checked, the destination looked at again,
// the rename, the folder flushed), as `publish_staged_at` does both at once. With `flushes`, the
// flush and the close are left to its threads while they run, and placing waits for them first:
// a failure of either is then the staging's, told when the file is placed. A staged file never
// placed is removed when the object goes, so a run that stops before a file's turn leaves
// nothing of it.
class StagedAt {
 public:
  static PublishResult<StagedAt> stage(DirectoryHandle folder, std::string_view name, std::string_view bytes,
                                       TemporaryNames& names, std::optional<std::uint64_t> stamp = std::nullopt,
                                       FileFlushes* flushes = nullptr);
  StagedAt(StagedAt&& other) noexcept;
  // The file staged here before, if not placed, is removed.
  StagedAt& operator=(StagedAt&& other) noexcept;
  StagedAt(const StagedAt&) = delete;
  StagedAt& operator=(const StagedAt&) = delete;
  ~StagedAt();

  // Once only. `options.how` must be Replace; `create_folders` and `stamp` do not apply.
  PublishResult<void> place(const PublishOptions& options);

 private:
  StagedAt() = default;
  DirectoryHandle folder_;
  std::string name_;
  std::optional<std::string> staged_;  // until placed
  // The flush and close left to the thread of `flushes_`, until placed.
  FileFlushes* flushes_ = nullptr;
  std::shared_ptr<PendingFlush> flush_;
};

// A product written as it is made, straight into a new file of its own, created exclusively
// under a name of a family. A file beside a destination takes the destination's name only when
// published (without replacing); a scratch file, in the system's temporary folder, loses its
// name as soon as it is made and is only read back, for a product that goes to a stream; where
// no temporary folder can be written in, a scratch product is held in memory instead. A file
// that is never published is removed when the object goes, so a product whose making fails
// leaves nothing. The first failure to create or write the file is kept and later writes are
// dropped: the maker's own errors come first and this one is told when the product is placed.
class StagedOutputFile {
 public:
  static StagedOutputFile beside(const std::filesystem::path& destination, TemporaryNames& names);
  static StagedOutputFile scratch(TemporaryNames& names);
  StagedOutputFile(StagedOutputFile&& other) noexcept;
  StagedOutputFile& operator=(StagedOutputFile&&) = delete;
  StagedOutputFile(const StagedOutputFile&) = delete;
  StagedOutputFile& operator=(const StagedOutputFile&) = delete;
  ~StagedOutputFile();

  // Appends the bytes; false once the file has failed.
  bool write(std::string_view bytes);
  // The bytes written so far.
  std::uint64_t size() const { return size_; }
  // The file's path while it has a name (beside a destination, not yet published).
  const std::optional<std::filesystem::path>& staged_path() const { return staged_; }
  // The file flushed to disk and closed, linked under the destination's name, its staged name
  // removed and the folder flushed; the kept failure, if any, instead.
  PublishResult<void> publish();
  // The bytes of a scratch file, from its start, a chunk at a time, handed to `take`; false when
  // `take` refused one; the kept failure, if any, instead.
  PublishResult<bool> read_back(const std::function<bool(std::string_view)>& take) const;

 private:
  StagedOutputFile() = default;
  // Removes the staged name, if it is still there.
  void discard();

  std::filesystem::path destination_;
  std::optional<std::filesystem::path> staged_;
  WritableFile file_;
  std::optional<PublishError> failure_;
  std::uint64_t size_ = 0;
  bool scratch_ = false;
  // A scratch product held in memory, where no scratch file could be made.
  std::optional<std::string> held_;
};

// A command's file, staged under the output names, replacing what is there or not.
PublishResult<void> write_file_replacing(const std::filesystem::path& path, std::string_view bytes);
PublishResult<void> write_file_without_replacing(const std::filesystem::path& path, std::string_view bytes);

}  // namespace norvex::platform
