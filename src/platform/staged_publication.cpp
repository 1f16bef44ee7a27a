/*
 * Publishes files under their final name only once their bytes are complete: they are written to a
 * temporary name in the destination's folder, flushed, and then renamed or linked into place.
 * Three routes follow this order. publish_staged works by path in one call, StagedAt works inside
 * a held folder and separates staging from placing, and StagedOutputFile takes its bytes piece by
 * piece. The routes draw their temporary names from TemporaryNames families. A scratch file is the
 * exception: it is never published, only read back.
 */
#include "platform/staged_publication.hpp"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <limits>
#include <system_error>
#include <utility>

#include "platform/directory_handle.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/files.hpp"
#include "platform/invariant.hpp"
#include "platform/process.hpp"
#include "platform/placed_files.hpp"
#include "platform/forward_error.hpp"

namespace norvex::platform {

namespace fs = std::filesystem;

namespace {

std::uint64_t nanoseconds_since_1970() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
  // A clock set before 1970 stamps 0 rather than a wrapped number.
  return nanoseconds < 0 ? 0 : static_cast<std::uint64_t>(nanoseconds);
}

// Removes a staged file that is still there. A file that is already gone, or that cannot even
// be examined, counts as removed.
std::optional<PublishError::Leftover> remove_staged(const fs::path& staged) {
  if (!status_of_link(staged)) return std::nullopt;
  if (auto removed = remove_file(staged); !removed && !removed.error().is(IoErrorKind::NotFound)) {
    return PublishError::Leftover{staged, std::move(removed.error())};
  }
  return std::nullopt;
}

// Gives a std::unexpected and not a full result, so functions with different value types can all
// return it directly.
std::unexpected<PublishError> failure(PublishError::Step step, fs::path path, IoError source,
                                      std::optional<PublishError::Leftover> leftover = std::nullopt) {
  return std::unexpected(PublishError{step, std::move(path), std::move(source), std::move(leftover)});
}

// A new file under the first free name of the family; an existing entry of a name (a dangling
// link included) moves on to the next name and is never opened.
struct CreatedStaged {
  fs::path path;
  WritableFile file;
};

// Tries up to names.tries() names with the same stamp and a newly taken counter each time. A taken
// name leads to the next attempt; another error ends the search. `destination` serves only to say
// in the error which publication ran out of names.
PublishResult<CreatedStaged> create_staged(const fs::path& folder, const fs::path& destination, TemporaryNames& names,
                                           std::uint64_t stamp, bool read_write) {
  for (int attempt = 0; attempt < names.tries(); ++attempt) {
    fs::path staged = folder / names.name(stamp, names.take_counter());
    auto file = read_write ? create_new_read_write_file(staged) : create_new_file(staged);
    if (!file) {
      if (file.error().is(IoErrorKind::AlreadyExists)) continue;
      return failure(PublishError::Step::CreateStaged, std::move(staged), std::move(file.error()));
    }
    return CreatedStaged{std::move(staged), std::move(*file)};
  }
  return failure(PublishError::Step::NamesTaken, destination,
                 IoError::simple(IoErrorKind::AlreadyExists, std::string(names.exhausted_message())));
}

// Writes the pieces to a new staged file, flushed and closed.
PublishResult<fs::path> write_staged(const fs::path& folder, const fs::path& destination,
                                     std::initializer_list<std::string_view> pieces, TemporaryNames& names,
                                     std::uint64_t stamp) {
  auto created = create_staged(folder, destination, names, stamp, false);
  if (!created) return platform::forward_error(created);
  auto& [staged, file] = *created;
  IoResult<void> written;
  for (std::string_view piece : pieces) {
    // Once a piece fails the rest are skipped, as are the flush and the checked close below, so
    // the first error is the one reported.
    if (written) written = file.write_all(piece);
  }
  if (written) written = file.sync();
  if (written) written = file.close();
  // `staged` is a structured binding, which a plain return would copy, so the move is spelled out.
  if (written) return std::move(staged);
  (void)file.close();
  // Removal comes first because the next line moves the path into the error.
  auto leftover = remove_staged(staged);
  return failure(PublishError::Step::WriteStaged, std::move(staged), std::move(written.error()), std::move(leftover));
}

// The folder a destination is staged in, as the destination gives it (a bare name: a bare one).
fs::path staging_folder_of(const fs::path& destination) { return destination.parent_path(); }

}  // namespace

// For a process 4242 and counter 7, the staged output family gives
// ".norvex-skelder-output-4242-7.tmp".
std::string TemporaryNames::name(std::uint64_t stamp, std::uint64_t counter) const {
  std::string text(prefix_);
  text += std::to_string(stamp);
  text += separator_;
  text += std::to_string(counter);
  text += ".tmp";
  return text;
}

// A process id stays the same for the whole run, so names of one process then differ by counter
// alone; the other kind reads the clock on each call.
std::uint64_t TemporaryNames::current_stamp() const {
  return stamp_ == NameStamp::ProcessId ? std::uint64_t{process_id()} : nanoseconds_since_1970();
}

// The static object makes all callers in the process share one counter, so two publications into
// the same folder do not start from the same name.
TemporaryNames& staged_output_names() {
  static TemporaryNames names(".norvex-skelder-output-", NameStamp::ProcessId, '-', 64,
                              "could not reserve a staged output name");
  return names;
}

TemporaryNames& staged_replacement_names() {
  static TemporaryNames names(".norvex-tembly.", NameStamp::PublicationTime, '.', 128, "staged path retry limit reached");
  return names;
}

TemporaryNames& staged_review_names() {
  static TemporaryNames names(".design-review-stage-", NameStamp::ProcessId, '-', 64,
                              "Could not reserve a review staging file");
  return names;
}

// Creates the folders, stages, checks, places and then syncs the folder. A failure up to and
// including the placing leaves the destination as it was. A SyncFolder failure is different: the
// new file is already at the destination by then.
PublishResult<void> publish_staged(const fs::path& destination, std::initializer_list<std::string_view> pieces,
                                   TemporaryNames& names, const PublishOptions& options) {
  const fs::path parent = destination.parent_path();
  // Staged in the destination's own folder, so that the final rename or link never crosses
  // from one file system to another.
  const fs::path folder = parent.empty() ? fs::path(".") : parent;
  if (options.create_folders && !parent.empty()) {
    if (auto made = create_directory_tree(parent); !made) {
      return failure(PublishError::Step::CreateFolder, parent, std::move(made.error()));
    }
  }
  // A bare destination stages under a bare name, as the destination itself is given.
  auto staged = write_staged(staging_folder_of(destination), destination, pieces, names, options.stamp.value_or(names.current_stamp()));
  if (!staged) return platform::forward_error(staged);

  // The check gets the bytes as read back from the staged file, not the pieces passed in, and runs
  // while the destination is still untouched.
  if (options.check) {
    auto read_back = read_file(*staged);
    if (!read_back) {
      auto leftover = remove_staged(*staged);
      return failure(PublishError::Step::ReadBack, *staged, std::move(read_back.error()), std::move(leftover));
    }
    if (!options.check(*read_back)) {
      auto leftover = remove_staged(*staged);
      return failure(PublishError::Step::CheckRefused, *staged, IoError::simple(IoErrorKind::InvalidData, ""),
                     std::move(leftover));
    }
  }

  const bool replace = options.how == Publication::Replace;
  // A rename puts the new file in place of an existing one in a single step, while a hard link
  // fails if the destination name exists. That failure is what keeps WithoutReplacing from
  // overwriting, with no separate test that another process could slip past.
  IoResult<void> placed = replace ? rename_replace(*staged, destination) : hard_link(*staged, destination);
  if (!placed) {
    auto leftover = remove_staged(*staged);
    return failure(PublishError::Step::Publish, destination, std::move(placed.error()), std::move(leftover));
  }
  // A link leaves the staged name beside the destination; it is only a second name of the
  // published file, so a failure to remove it is not the publication's.
  if (!replace) (void)remove_staged(*staged);
  // Flushing the file does not cover its name: the folder entry must reach the disk too, or a
  // crash could lose the new name.
  if (auto synced = sync_directory(folder); !synced) {
    return failure(PublishError::Step::SyncFolder, folder, std::move(synced.error()));
  }
  return {};
}

namespace {

// Removes the staged file of a held folder where it is still there; one already gone, or that
// cannot even be examined, counts as removed.
std::optional<PublishError::Leftover> remove_staged_at(const DirectoryHandle& folder, const std::string& staged) {
  auto present = folder.status(staged);
  // The outer result is empty when the entry could not be examined, the inner one when there is no
  // such entry.
  if (!present || !*present) return std::nullopt;
  if (auto removed = folder.remove_file(staged); !removed && !removed.error().is(IoErrorKind::NotFound)) {
    return PublishError::Leftover{folder.path() / staged, std::move(removed.error())};
  }
  return std::nullopt;
}

}  // namespace

// Writes the bytes under a temporary name in `folder` and gives an object that owns both the
// folder handle and the staged file until place() is called. `name` is only recorded here, and the
// destination is not looked at. With `flushes`, the flush may still be pending on return.
PublishResult<StagedAt> StagedAt::stage(DirectoryHandle folder, std::string_view name, std::string_view bytes,
                                        TemporaryNames& names, std::optional<std::uint64_t> stamp,
                                        FileFlushes* flushes) {
  // Read once before the loop, so a retry changes only the counter.
  const std::uint64_t taken_stamp = stamp.value_or(names.current_stamp());
  for (int attempt = 0; attempt < names.tries(); ++attempt) {
    std::string candidate = names.name(taken_stamp, names.take_counter());
    auto file = folder.create_new(candidate);
    if (!file) {
      if (file.error().is(IoErrorKind::AlreadyExists)) continue;
      return failure(PublishError::Step::CreateStaged, folder.path() / candidate, std::move(file.error()));
    }
    file->reserve_room(bytes.size());
    IoResult<void> written = file->write_all(bytes);
    std::shared_ptr<PendingFlush> flush;
    // A deferred flush is waited for in place(). Where none was asked for, or defer() gave none,
    // the two lines below flush and close the file right here.
    if (written && flushes != nullptr) flush = flushes->defer(*file);
    if (written && !flush) written = file->sync();
    if (written && !flush) written = file->close();
    if (!written) {
      (void)file->close();
      auto leftover = remove_staged_at(folder, candidate);
      return failure(PublishError::Step::WriteStaged, folder.path() / candidate, std::move(written.error()),
                     std::move(leftover));
    }
    // The folder is moved into the object only now, since the failure branches above still need it
    // for removal and for the paths in their errors.
    StagedAt staged;
    // Only a pointer is kept, so the flush queue must outlive this object for as long as a flush
    // is pending.
    if (flush) staged.flushes_ = flushes;
    staged.flush_ = std::move(flush);
    staged.folder_ = std::move(folder);
    staged.name_ = std::string(name);
    staged.staged_ = std::move(candidate);
    return staged;
  }
  return failure(PublishError::Step::NamesTaken, folder.path() / name,
                 IoError::simple(IoErrorKind::AlreadyExists, std::string(names.exhausted_message())));
}

StagedAt::StagedAt(StagedAt&& other) noexcept
    : folder_(std::move(other.folder_)),
      name_(std::move(other.name_)),
      staged_(std::move(other.staged_)),
      flushes_(other.flushes_),
      flush_(std::move(other.flush_)) {
  // A moved-from optional still counts as holding a value. Without the reset, the destructor of
  // `other` would try to remove a staged file it no longer owns.
  other.staged_.reset();
}

StagedAt& StagedAt::operator=(StagedAt&& other) noexcept {
  if (this != &other) {
    // The file this object held is removed before folder_ is overwritten, because the removal goes
    // through that folder. The self-assignment test above keeps an object from removing its own
    // file.
    if (staged_) (void)remove_staged_at(folder_, *staged_);
    folder_ = std::move(other.folder_);
    name_ = std::move(other.name_);
    staged_ = std::move(other.staged_);
    other.staged_.reset();
    flushes_ = other.flushes_;
    flush_ = std::move(other.flush_);
  }
  return *this;
}

StagedAt::~StagedAt() {
  // Reached with a name only if place() was never called; a destructor has nobody to report a
  // failed removal to, so the result is dropped.
  if (staged_) (void)remove_staged_at(folder_, *staged_);
}

// Waits for the flush, runs the hook and the checks, renames, and syncs the folder. It can be
// called once per staged file, whether it succeeds or fails.
PublishResult<void> StagedAt::place(const PublishOptions& options) {
  check_invariant(staged_.has_value(), "a staged file is placed once");
  check_invariant(options.how == Publication::Replace, "a publication inside a held folder replaces");
  // From here the destructor no longer removes the file, so each failure branch before the rename
  // succeeds has to do it and report what is left over.
  const std::string staged = std::move(*staged_);
  staged_.reset();
  const fs::path destination = folder_.path() / name_;
  // The bytes are on the disk before the file is complete, and before its name can be taken.
  if (flush_) {
    const auto flush = std::move(flush_);
    if (auto flushed = flushes_->wait(*flush); !flushed) {
      auto leftover = remove_staged_at(folder_, staged);
      return failure(PublishError::Step::WriteStaged, folder_.path() / staged, std::move(flushed.error()),
                     std::move(leftover));
    }
  }
  if (options.before_placing) options.before_placing();
  if (options.check) {
    // With the largest possible limit the whole staged file is read, whatever its size.
    auto read_back = folder_.read_at_most(staged, std::numeric_limits<std::uint64_t>::max());
    if (!read_back) {
      auto leftover = remove_staged_at(folder_, staged);
      return failure(PublishError::Step::ReadBack, folder_.path() / staged, std::move(read_back.error()),
                     std::move(leftover));
    }
    if (!options.check(read_back->bytes)) {
      auto leftover = remove_staged_at(folder_, staged);
      return failure(PublishError::Step::CheckRefused, folder_.path() / staged,
                     IoError::simple(IoErrorKind::InvalidData, ""), std::move(leftover));
    }
  }
  if (options.destination_regular_or_missing) {
    // The destination may have changed while the bytes were written.
    auto present = folder_.status(name_);
    // A missing destination passes. One that exists but is not a regular file, or that cannot be
    // examined, is refused, with the system's error kept in the second case.
    if (!present || (*present && !(*present)->is_regular)) {
      auto leftover = remove_staged_at(folder_, staged);
      IoError source = present ? IoError::simple(IoErrorKind::InvalidInput, "not a regular file") : std::move(present.error());
      return failure(PublishError::Step::DestinationNotRegular, destination, std::move(source), std::move(leftover));
    }
  }
  // Taken before the rename, because afterwards the name leads to the new file. An open descriptor
  // keeps the replaced file's data until it is closed. If the rename fails it is closed here;
  // otherwise it is handed to `replaced`.
  const std::optional<int> replaced = options.replaced != nullptr ? folder_.hold_entry(name_) : std::nullopt;
  if (auto placed = folder_.rename_replace(staged, name_); !placed) {
    if (replaced) (void)::close(*replaced);
    auto leftover = remove_staged_at(folder_, staged);
    return failure(PublishError::Step::Publish, destination, std::move(placed.error()), std::move(leftover));
  }
  if (replaced) options.replaced->keep(*replaced);
  // With a flush queue the folder sync is handed over, otherwise it is done now. An error at this
  // point comes after the rename, so the new file is already in place.
  if (auto synced = options.flushes != nullptr ? options.flushes->defer(folder_) : folder_.sync(); !synced) {
    return failure(PublishError::Step::SyncFolder, folder_.path(), std::move(synced.error()));
  }
  return {};
}

PublishResult<void> publish_staged_at(const DirectoryHandle& folder, std::string_view name, std::string_view bytes,
                                      TemporaryNames& names, const PublishOptions& options) {
  check_invariant(options.how == Publication::Replace, "a publication inside a held folder replaces");
  // StagedAt takes ownership of its folder handle, so it gets a duplicate and the caller's handle
  // stays open.
  auto held = folder.duplicate();
  if (!held) return failure(PublishError::Step::CreateStaged, folder.path(), std::move(held.error()));
  auto staged = StagedAt::stage(std::move(*held), name, bytes, names, options.stamp);
  if (!staged) return platform::forward_error(staged);
  return staged->place(options);
}

// Creation errors are stored in the object and not returned here: write() then gives false and
// publish() returns the stored error, so a caller may write first and look at the outcome once at
// the end.
StagedOutputFile StagedOutputFile::beside(const fs::path& destination, TemporaryNames& names) {
  StagedOutputFile out;
  out.destination_ = destination;
  auto created = create_staged(staging_folder_of(destination), destination, names, names.current_stamp(), false);
  if (!created) {
    out.failure_ = std::move(created.error());
    return out;
  }
  out.staged_ = std::move(created->path);
  out.file_ = std::move(created->file);
  return out;
}

// Makes a file for output that is read back and never published. It is opened for reading and
// writing because read_back() uses the same descriptor, and it falls back to memory when no
// temporary file can be created.
StagedOutputFile StagedOutputFile::scratch(TemporaryNames& names) {
  StagedOutputFile out;
  out.scratch_ = true;
  std::error_code error;
  // The overload with an error code reports a missing temporary folder without throwing.
  const fs::path folder = fs::temp_directory_path(error);
  std::optional<CreatedStaged> created;
  if (!error) {
    if (auto made = create_staged(folder, folder, names, names.current_stamp(), true)) created = std::move(*made);
  }
  if (!created) {
    // Without a temporary folder to write in, the product is held in memory as it is made.
    out.held_.emplace();
    return out;
  }
  out.file_ = std::move(created->file);
  // Read back through its descriptor only, the file needs no name: nothing is left behind
  // however the run ends.
  if (auto removed = remove_file(created->path); !removed) {
    // The file still has its name, so the name is kept for discard() to try again, and the stored
    // failure stops later writes.
    out.failure_ = PublishError{PublishError::Step::CreateStaged, created->path, std::move(removed.error()),
                                std::nullopt};
    out.staged_ = std::move(created->path);
  }
  return out;
}

// std::exchange leaves the source without a staged name, so its destructor does not remove the
// file that now belongs to this object.
StagedOutputFile::StagedOutputFile(StagedOutputFile&& other) noexcept
    : destination_(std::move(other.destination_)),
      staged_(std::exchange(other.staged_, std::nullopt)),
      file_(std::move(other.file_)),
      failure_(std::move(other.failure_)),
      size_(other.size_),
      scratch_(other.scratch_),
      held_(std::move(other.held_)) {}

StagedOutputFile::~StagedOutputFile() { discard(); }

// Clearing the name makes a second call remove nothing. This matters after publish(), whose paths
// all end with no staged name, since the destructor calls discard() again.
void StagedOutputFile::discard() {
  (void)file_.close();
  if (staged_) (void)remove_staged(*staged_);
  staged_.reset();
}

// The first failure sticks: later calls give false without writing. size_ grows only after a piece
// was taken in full, so it never counts a failed one.
bool StagedOutputFile::write(std::string_view bytes) {
  if (failure_) return false;
  if (held_) {
    if (!try_allocating([&] { held_->append(bytes); })) {
      failure_ = PublishError{PublishError::Step::WriteStaged, fs::path(), IoError::from_errno(ENOMEM), std::nullopt};
      // Releases the memory already gathered, as the output cannot be completed any more.
      held_.reset();
      return false;
    }
    size_ += bytes.size();
    return true;
  }
  if (auto written = file_.write_all(bytes); !written) {
    // An unlinked scratch file has no staged name, so its error carries an empty path.
    failure_ = PublishError{PublishError::Step::WriteStaged, staged_.value_or(fs::path()), std::move(written.error()),
                            std::nullopt};
    return false;
  }
  size_ += bytes.size();
  return true;
}

// Flushes, closes, links the file to its destination and syncs the folder. A hard link is used, so
// an existing destination makes this fail and stays as it is.
PublishResult<void> StagedOutputFile::publish() {
  check_invariant(!scratch_, "a scratch file is read back, never published");
  if (failure_) {
    discard();
    return std::unexpected(std::move(*failure_));
  }
  IoResult<void> written = file_.sync();
  if (written) written = file_.close();
  if (!written) {
    // The path is copied into the error because the removal below still needs staged_.
    PublishError error{PublishError::Step::WriteStaged, *staged_, std::move(written.error()), std::nullopt};
    (void)file_.close();
    error.leftover = remove_staged(*staged_);
    staged_.reset();
    return std::unexpected(std::move(error));
  }
  if (auto placed = hard_link(*staged_, destination_); !placed) {
    PublishError error{PublishError::Step::Publish, destination_, std::move(placed.error()), remove_staged(*staged_)};
    staged_.reset();
    return std::unexpected(std::move(error));
  }
  // The staged name is only a second name of the published file: a failure to remove it is
  // not the publication's.
  (void)remove_staged(*staged_);
  staged_.reset();
  const fs::path parent = destination_.parent_path();
  // A bare destination such as "out.txt" has an empty parent path, which cannot be opened for
  // syncing; "." names the same folder.
  const fs::path folder = parent.empty() ? fs::path(".") : parent;
  if (auto synced = sync_directory(folder); !synced) {
    return failure(PublishError::Step::SyncFolder, folder, std::move(synced.error()));
  }
  return {};
}

// Passes the contents to `take`: all at once when they are held in memory, otherwise in chunks of
// up to 65536 bytes from the start of the file. The bool result is separate from the error, which
// stands for a failed write or read.
PublishResult<bool> StagedOutputFile::read_back(const std::function<bool(std::string_view)>& take) const {
  check_invariant(scratch_, "only a scratch file is read back");
  // Copied and not moved, since the method is const and a later call must find the same failure.
  if (failure_) return std::unexpected(*failure_);
  if (held_) return take(*held_);
  // A pipe takes 64 KiB at a time, and a file written from a chunk that size is written as
  // fast; a larger chunk would only be fresh memory to clear and fault in, a compile's largest.
  auto read = file_.read_from_start(std::size_t{64} << 10, take);
  if (!read) return failure(PublishError::Step::ReadBack, fs::path(), std::move(read.error()));
  return *read;
}

// Missing parent folders are not asked for here, and no check is set, so the bytes go straight
// from staging to the rename.
PublishResult<void> write_file_replacing(const fs::path& path, std::string_view bytes) {
  return publish_staged(path, {bytes}, staged_output_names(), {.how = Publication::Replace});
}

PublishResult<void> write_file_without_replacing(const fs::path& path, std::string_view bytes) {
  return publish_staged(path, {bytes}, staged_output_names(), {.how = Publication::WithoutReplacing});
}

}  // namespace norvex::platform
