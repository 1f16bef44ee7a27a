#include "platform/placed_files.hpp"

#include <unistd.h>

#include <utility>

namespace norvex::platform {

namespace {

void close_all(const std::vector<int>& descriptors) {
  for (const int descriptor : descriptors) (void)::close(descriptor);
}

}  // namespace

ReplacedFiles::~ReplacedFiles() { close_all(held_); }

void ReplacedFiles::keep(int descriptor) {
  {
    const std::lock_guard lock(mutex_);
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

std::shared_ptr<PendingFlush> FileFlushes::defer(WritableFile& file) {
  const std::lock_guard lock(mutex_);
  if (!running_ || ended_) return nullptr;
  auto pending = std::make_shared<PendingFlush>();
  pending->file = std::move(file);
  held_.push_back(pending);
  changed_.notify_all();
  return pending;
}

IoResult<void> FileFlushes::wait(const PendingFlush& pending) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return pending.done; });
  return pending.outcome;
}

void FileFlushes::flush_until_ended() {
  std::vector<std::shared_ptr<PendingFlush>> flushing;
  std::unique_lock lock(mutex_);
  running_ = true;
  for (;;) {
    changed_.wait(lock, [&] { return ended_ || !held_.empty(); });
    if (held_.empty()) break;
    flushing.swap(held_);
    lock.unlock();
    // Each file is told done as soon as it is, so that its rename waits for no later one.
    for (const auto& pending : flushing) {
      IoResult<void> outcome = pending->file.sync();
      if (auto closed = pending->file.close(); outcome && !closed) outcome = std::move(closed);
      const std::lock_guard done(mutex_);
      pending->outcome = std::move(outcome);
      pending->done = true;
      ++flushed_;
      changed_.notify_all();
    }
    flushing.clear();
    lock.lock();
  }
  running_ = false;
}

void FileFlushes::end() {
  const std::lock_guard lock(mutex_);
  ended_ = true;
  changed_.notify_all();
}

bool FileFlushes::running() const {
  const std::lock_guard lock(mutex_);
  return running_ && !ended_;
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
