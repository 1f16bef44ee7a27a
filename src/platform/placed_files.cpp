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
