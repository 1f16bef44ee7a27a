#pragma once

// What one run published, so that a run that fails can take it back: every file it placed and
// every folder it made for them. A failed run then leaves nothing behind that could pass for a
// whole product, and nothing it did not make is touched.

#include <filesystem>
#include <vector>

namespace norvex::platform {

class PublishedFiles {
 public:
  // Remembers `folder` and those of its parents that are not there yet: called before the run
  // makes them.
  void add_missing_folders(const std::filesystem::path& folder);
  // Remembers a file the run placed (a file it replaced counts as its own).
  void add_file(std::filesystem::path file);
  const std::vector<std::filesystem::path>& files() const { return files_; }
  // Removes every file remembered, then every folder remembered that is left empty, the deepest
  // first. Each removal is tried whatever became of the others: what cannot go stays as it is.
  void take_back() const;

 private:
  std::vector<std::filesystem::path> files_;
  std::vector<std::filesystem::path> folders_;  // outermost first, in the order they were made
};

}  // namespace norvex::platform
