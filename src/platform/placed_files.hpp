#pragma once

// What a publication inside a held folder may leave to be done later, for a run that publishes
// many files and says at its end which it published: the flushes of the files it staged, made on
// a thread of their own while the threads that wrote them go on, the files its renames replaced,
// let go of on a thread of their own, and the flushes of the folders the renames were made in,
// once for each folder when the run asks.
//
// A replaced file keeps its data until its last name and its last descriptor are gone, and the
// file system frees that data in the call that lets go of the last of them: a rename over a
// large file waits for it. A publication that holds the file it replaces open across its rename
// waits for nothing, and the freeing comes when the descriptor is closed, on the thread that
// closes them as they come.
//
// Each file's bytes are flushed before it is renamed, so that whatever is on disk under its name
// is whole, the old file or the new; only the renames wait for their folder's flush, which
// makes them last. A run that lists what it published in a file of its own flushes the folders
// before it writes that list, so that the list names only files whose names are on disk.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/directory_handle.hpp"
#include "platform/files.hpp"

namespace norvex::platform {

class ReplacedFiles {
 public:
  // The most descriptors held at once: a replaced file kept while as many wait is closed at
  // once instead, so that no closing thread, or a slow one, holds descriptors without bound.
  static constexpr std::size_t kMostHeld = 64;

  ReplacedFiles() = default;
  ReplacedFiles(const ReplacedFiles&) = delete;
  ReplacedFiles& operator=(const ReplacedFiles&) = delete;
  // Closes what is still held.
  ~ReplacedFiles();

  // Takes the descriptor of a replaced file, to be closed by `close_until_ended`; closed at once
  // when as many as kMostHeld are held, or once the closing has ended.
  void keep(int descriptor);
  // Closes each descriptor kept as it comes, until `end` is called; then those still held, and
  // returns.
  void close_until_ended();
  // No more descriptors are waited for: `close_until_ended` returns once it has closed those
  // held, and later ones are closed as they are kept.
  void end();
  // The descriptors held now.
  std::size_t held() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<int> held_;
  bool ended_ = false;
};

// The staged files whose bytes are flushed to the disk, and then closed, on threads of their own
// (`flush_until_ended`) while they run: the thread that wrote a file goes on with its work, and
// the file's rename waits for that file alone. A file staged while no such thread runs is flushed
// by the thread that wrote it, and so is one whose turn has not come when its rename waits for it.
struct PendingFlush {
  WritableFile file;
  bool started = false;
  bool done = false;
  IoResult<void> outcome;
};

class FileFlushes {
 public:
  FileFlushes() = default;
  FileFlushes(const FileFlushes&) = delete;
  FileFlushes& operator=(const FileFlushes&) = delete;

  // Takes the file, to be flushed and closed by a thread flushing them, while one runs and none
  // has been told to end; none, the file left with the caller, otherwise.
  std::shared_ptr<PendingFlush> defer(WritableFile& file);
  // Waits until the file handed over is flushed and closed, doing it here when no thread has
  // started it; the first failure of the two.
  IoResult<void> wait(PendingFlush& pending);
  // Flushes and closes each file handed over, in the order they come, until `end` is called;
  // then those still held, and returns. Several threads may run it side by side.
  void flush_until_ended();
  // No more files are handed over: each `flush_until_ended` returns once those held are done.
  void end();
  // Whether a thread flushes the files handed over now, and how many such threads have flushed
  // so far.
  bool running() const;
  std::size_t flushed() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::shared_ptr<PendingFlush>> held_;
  std::size_t flushed_ = 0;
  std::size_t running_ = 0;  // the threads flushing them
  bool ended_ = false;
};

// The folders renamed in and not flushed since, each once, by the path it was reached by.
class FolderFlushes {
 public:
  // The folder is to be flushed; a second handle of it is kept until then. A folder whose handle
  // cannot be had is flushed now, and that flush's failure is the result.
  IoResult<void> defer(const DirectoryHandle& folder);
  // Flushes every folder deferred, in the order they were first deferred, and forgets them; the
  // first failure, if any, once all have been tried.
  IoResult<void> flush();
  std::size_t pending() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::size_t, std::less<>> index_;
  std::vector<DirectoryHandle> folders_;
};

}  // namespace norvex::platform
