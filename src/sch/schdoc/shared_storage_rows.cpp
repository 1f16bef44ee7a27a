/*
 * Passes an inflated result from one reader to another through a list guarded by a single mutex. A
 * reader that finds no match inserts an entry without an outcome, inflates with the lock released,
 * then fills the entry and wakes those waiting.
 */
#include "sch/schdoc/shared_storage_rows.hpp"

#include <algorithm>
#include <utility>

namespace norvex::sch::schdoc {

namespace {

SchResult<AuxiliaryStream> inflate_storage(const std::string& stored, std::uint64_t blob_bytes,
                                           std::uint64_t total_bytes) {
  bool binary_mode = false;
  BlobBudget budget{blob_bytes, total_bytes, 0};
  return decode_auxiliary_stream(stored, "Icon storage", binary_mode, budget, RowBodies::Inflated);
}

}  // namespace

SchResult<AuxiliaryStream> SharedStorageRows::decode(const StreamBytes& stored, std::uint64_t blob_bytes,
                                                     std::uint64_t total_bytes) {
  // Comparing the pointers first spares the byte comparison when both readers share one buffer.
  const auto same = [&](const Entry& entry) {
    return entry.blob_bytes == blob_bytes && entry.total_bytes == total_bytes &&
           (entry.stored == stored || *entry.stored == *stored);
  };
  std::unique_lock guard(lock_);
  // The search starts afresh after each wait, since the entry seen before may have been taken or
  // erased meanwhile.
  for (;;) {
    auto found = std::find_if(entries_.begin(), entries_.end(), same);
    if (found == entries_.end()) break;
    if (found->outcome) {
      // The second reader takes the outcome away.
      SchResult<AuxiliaryStream> outcome = std::move(*found->outcome);
      entries_.erase(found);
      return outcome;
    }
    // Being inflated: looked for again once it is done, or given up.
    changed_.wait(guard);
  }
  if (closed_) {
    guard.unlock();
    return inflate_storage(*stored, blob_bytes, total_bytes);
  }
  // The list iterator stays valid while other entries come and go, and an entry without an outcome
  // is erased only by the reader that made it.
  const auto mine = entries_.insert(entries_.end(), Entry{stored, blob_bytes, total_bytes, std::nullopt});
  guard.unlock();
  // However the inflating ends, a reader waiting on it is woken.
  const auto give_up = [&] {
    const std::lock_guard relocked(lock_);
    entries_.erase(mine);
    changed_.notify_all();
  };
  std::optional<SchResult<AuxiliaryStream>> outcome;
  try {
    outcome.emplace(inflate_storage(*stored, blob_bytes, total_bytes));
    guard.lock();
    if (closed_) {
      guard.unlock();
      // The lock is released first because give_up takes the same non-recursive mutex.
      give_up();
    } else {
      mine->outcome.emplace(*outcome);
      changed_.notify_all();
    }
  } catch (...) {
    // The lock is held here if copying the outcome threw, but not if inflating did.
    if (guard.owns_lock()) guard.unlock();
    give_up();
    throw;
  }
  return std::move(*outcome);
}

void SharedStorageRows::close() {
  const std::lock_guard guard(lock_);
  closed_ = true;
  // Those being inflated are let go by their readers.
  entries_.remove_if([](const Entry& entry) { return entry.outcome.has_value(); });
  changed_.notify_all();
}

}  // namespace norvex::sch::schdoc
