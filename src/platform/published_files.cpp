/*
 * Records the folders and files of a run, parents before children, so that take_back can walk the
 * folders backwards.
 */
#include "platform/published_files.hpp"

#include <algorithm>
#include <system_error>

#include "platform/files.hpp"

namespace norvex::platform {

namespace fs = std::filesystem;

void PublishedFiles::add_missing_folders(const fs::path& folder) {
  std::vector<fs::path> missing;
  // For a/b/c with only a present, this collects a/b/c, then a/b, and stops at a; the reversed
  // pass below stores a/b first.
  for (fs::path at = folder; !at.empty() && !status_of_link(at).has_value(); at = at.parent_path()) {
    missing.push_back(at);
    if (at == at.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (std::find(folders_.begin(), folders_.end(), *it) == folders_.end()) folders_.push_back(*it);
  }
}

void PublishedFiles::add_file(fs::path file) { files_.push_back(std::move(file)); }

void PublishedFiles::take_back() const {
  for (const fs::path& file : files_) (void)remove_file(file);
  // A folder goes only when nothing is left in it; one made inside another goes first.
  for (auto it = folders_.rbegin(); it != folders_.rend(); ++it) {
    std::error_code ignored;
    // On an error is_empty returns false, so a folder that cannot be read is left in place.
    if (fs::is_empty(*it, ignored)) fs::remove(*it, ignored);
  }
}

}  // namespace norvex::platform
