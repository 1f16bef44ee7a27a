#include "pcb/staged_file_cleanup.hpp"

#include <utility>

#include "platform/staged_file.hpp"

namespace norvex::pcb {

StagedIoError remove_staged_file(const std::filesystem::path& staged_path, StagedIoError pending) {
  if (auto removed = platform::discard_staged_file(staged_path); !removed) {
    // The first cause stays the reported one; the leftover file is named beside it.
    pending.cleanup_failure = StagedIoError::CleanupFailure{staged_path, std::move(removed.error())};
  }
  return pending;
}

}  // namespace norvex::pcb
