#include "pcb/staged_file_cleanup.hpp"

#include <utility>

#include "platform/files.hpp"

namespace norvex::pcb {

StagedIoError remove_staged_file(const std::filesystem::path& staged_path, StagedIoError pending) {
  // A staged file that cannot even be examined is taken as already gone.
  if (!platform::status_of_link(staged_path)) return pending;
  if (auto removed = platform::remove_file(staged_path); !removed) {
    // The first cause stays the reported one; the leftover file is named beside it.
    pending.cleanup_failure = StagedIoError::CleanupFailure{staged_path, std::move(removed.error())};
  }
  return pending;
}

}  // namespace norvex::pcb
