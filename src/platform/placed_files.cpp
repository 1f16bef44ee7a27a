/*
 * Moves slow disk work out of a publication's way through three mutex-guarded lists: descriptors
 * to close, staged files to sync and close, folders to sync. The first two are drained by threads
 * the caller lends, which sleep on a condition variable until something arrives or the end is
 * signalled; listed folders are synced by whichever thread calls flush. Draining releases the
 * mutex before touching the disk, so handing over more work does not wait for it.
 */
#include "platform/placed_files.hpp"

#include <unistd.h>

#include <utility>

namespace norvex::platform {

namespace {

void close_all(const std::vector<int>& descriptors) {
  for (const int descriptor : descriptors) (void)::close(descriptor);
}

}  // namespace

// Takes no lock, so the closing thread must have returned before destruction.
ReplacedFiles::~ReplacedFiles() { close_all(held_); }

void ReplacedFiles::keep(int descriptor) {
  {
    const std::lock_guard lock(mutex_);
    // With 64 already held, the 65th fails this test and is closed below by the calling thread,
    // after the lock is released.
    if (!ended_ && held_.size() < kMostHeld) {
      held_.push_back(descriptor);
      changed_.notify_all();
      return;
    }
  }
  (void)::close(descriptor);
}

void ReplacedFiles::close_until_ended() {
  std::vector<int> closing;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return ended_ || !held_.empty(); });
      // The list can be empty here only once ended_ is set, so descriptors kept before the end
      // still get a last round.
      if (held_.empty()) return;
      closing.swap(held_);
    }
    close_all(closing);
    closing.clear();
  }
}

void ReplacedFiles::end() {
  const std::lock_guard lock(mutex_);
  ended_ = true;
  changed_.notify_all();
}

std::size_t ReplacedFiles::held() const {
  const std::lock_guard lock(mutex_);
  return held_.size();
}

namespace {

// The file flushed and closed; the first failure, the file closed whatever fails.
IoResult<void> finish_file(PendingFlush& pending) {
  IoResult<void> outcome = pending.file.sync();
  // The close runs even after a failed sync; when both fail, the sync's error is the one returned.
  if (auto closed = pending.file.close(); outcome && !closed) outcome = std::move(closed);
  return outcome;
}

}  // namespace

std::shared_ptr<PendingFlush> FileFlushes::defer(WritableFile& file) {
  const std::lock_guard lock(mutex_);
  if (running_ == 0 || ended_) return nullptr;
  auto pending = std::make_shared<PendingFlush>();
  pending->file = std::move(file);
  held_.push_back(pending);
  changed_.notify_one();
  return pending;
}

IoResult<void> FileFlushes::wait(PendingFlush& pending) {
  std::unique_lock lock(mutex_);
  // Whoever sets started under the mutex owns the file. An entry claimed here stays in held_ until
  // a flushing thread pops and skips it, so flushed_ does not count it.
  if (!pending.started) {
    // Its turn has not come: it is done here rather than behind the files before it.
    pending.started = true;
    lock.unlock();
    IoResult<void> outcome = finish_file(pending);
    lock.lock();
    pending.done = true;
    return outcome;
  }
  changed_.wait(lock, [&] { return pending.done; });
  return pending.outcome;
}

void FileFlushes::flush_until_ended() {
  std::unique_lock lock(mutex_);
  ++running_;
  for (;;) {
    changed_.wait(lock, [&] { return ended_ || !held_.empty(); });
    if (held_.empty()) break;
    // One file at a time, so that the threads share what is held, and each file is told done as
    // soon as it is: its rename waits for no later one.
    const std::shared_ptr<PendingFlush> pending = std::move(held_.front());
    held_.pop_front();
    if (pending->started) continue;  // done by the thread that waited for it
    pending->started = true;
    lock.unlock();
    IoResult<void> outcome = finish_file(*pending);
    lock.lock();
    pending->outcome = std::move(outcome);
    pending->done = true;
    ++flushed_;
    // Waiters for different files share this condition variable, so all are woken and each checks
    // its own done.
    changed_.notify_all();
  }
  --running_;
}

void FileFlushes::end() {
  const std::lock_guard lock(mutex_);
  ended_ = true;
  changed_.notify_all();
}

bool FileFlushes::running() const {
  const std::lock_guard lock(mutex_);
  return running_ > 0 && !ended_;
}

std::size_t FileFlushes::flushed() const {
  const std::lock_guard lock(mutex_);
  return flushed_;
}

IoResult<void> FolderFlushes::defer(const DirectoryHandle& folder) {
  const std::lock_guard lock(mutex_);
  if (index_.contains(folder.path().native())) return {};
  auto held = folder.duplicate();
  if (!held) return folder.sync();
  index_.emplace(folder.path().native(), folders_.size());
  folders_.push_back(std::move(*held));
  return {};
}

IoResult<void> FolderFlushes::flush() {
  std::vector<DirectoryHandle> folders;
  {
    const std::lock_guard lock(mutex_);
    // A folder deferred while these are being synced lands in the emptied list and waits for the
    // next flush.
    folders.swap(folders_);
    index_.clear();
  }
  IoResult<void> outcome;
  for (const DirectoryHandle& folder : folders) {
    if (auto synced = folder.sync(); !synced && outcome) outcome = std::move(synced);
  }
  return outcome;
}

std::size_t FolderFlushes::pending() const {
  const std::lock_guard lock(mutex_);
  return folders_.size();
}

}  // namespace norvex::platform
