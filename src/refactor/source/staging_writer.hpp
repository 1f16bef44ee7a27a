#pragma once

// The one writer of a refactor's output folder. Everything below the folder is reached from its
// descriptor, one name at a time and never through a link (a link met is an input/output
// error), so nothing is written outside it whatever appears in the tree meanwhile. Every file
// written is flushed to disk and read back at once; the folders written into are remembered
// and flushed, deepest first, before the candidate is accepted.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "platform/directory_handle.hpp"
#include "refactor/refactor_error.hpp"
#include "refactor/source/path_rules.hpp"
#include "sch/schdoc/schdoc_document.hpp"

namespace norvex::refactor {

class StagingWriter {
 public:
  // `output` is the freshly created output folder, held open.
  explicit StagingWriter(platform::DirectoryHandle output) : output_(std::move(output)) {}

  const std::filesystem::path& output_path() const { return output_.path(); }
  const platform::DirectoryHandle& output() const { return output_; }

  // Creates the folder `relative` (plain names below the output folder), one level only: an
  // existing entry fails.
  std::expected<void, RefactorError> make_folder(const std::filesystem::path& relative);
  // Writes the file (create or truncate, its missing folders made), flushes it and reads it
  // back whole: true when the bytes read back are the bytes written.
  std::expected<bool, RefactorError> write_and_read_back(const std::filesystem::path& relative, std::string_view bytes);
  // Saves a sheet there by the schematic writer's staged replacement.
  std::expected<void, RefactorError> save_sheet(const std::filesystem::path& relative,
                                                const sch::schdoc::SchDocument& document);
  // The file whole, at most `max_bytes` (larger: the input limit's refusal naming it).
  std::expected<std::string, RefactorError> read(const std::filesystem::path& relative, std::uint64_t max_bytes) const;
  // Removes the file when there is one; true when it was there.
  std::expected<bool, RefactorError> remove_if_present(const std::filesystem::path& relative);
  // Flushes every folder written into, deepest first, then the output folder itself.
  std::expected<void, RefactorError> sync_folders();

 private:
  std::expected<platform::DirectoryHandle, RefactorError> folder_of(const std::filesystem::path& relative, bool create);

  platform::DirectoryHandle output_;
  std::set<std::filesystem::path, PathComponentLess> written_folders_;  // relative to the output folder
};

}  // namespace norvex::refactor
