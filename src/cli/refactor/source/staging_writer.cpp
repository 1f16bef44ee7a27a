/*
 * Writes, reads and removes files under one open output folder, output_, taking paths relative to
 * it, and syncs the changed folders at the end. A file is reached by descending to its parent
 * folder and acting on the bare name there. Changes record the folders they touched in
 * written_folders_, which sync_folders walks, so that call belongs after the last write, folder
 * creation or removal. I/O errors raised here gain the full path before they are returned.
 */
#include "cli/refactor/source/staging_writer.hpp"

#include <algorithm>
#include <iterator>
#include <vector>

#include "cli/refactor/source/admitted_project.hpp"
#include "sch/schdoc/schdoc_writer.hpp"
#include "platform/forward_error.hpp"

namespace norvex::cli::refactor {

namespace fs = std::filesystem;

namespace {

// Works on a copy: the new message is the path, a colon and the old display text, and the simple
// form goes with that ready-made message.
RefactorError path_io_error(const platform::IoError& error, const fs::path& path) {
  platform::IoError shown = error;
  shown.message = path.string() + ": " + error.display();
  shown.form = platform::IoError::Form::Simple;
  return RefactorError::from_io_error(shown);
}

// Counts path components: a/b/c gives 3 and an empty path 0.
std::size_t depth(const fs::path& path) { return static_cast<std::size_t>(std::distance(path.begin(), path.end())); }

}  // namespace

std::expected<platform::DirectoryHandle, RefactorError> StagingWriter::folder_of(const fs::path& relative, bool create) {
  const fs::path parent = relative.parent_path();
  auto folder = output_.descend(parent, create);
  if (!folder) return std::unexpected(path_io_error(folder.error(), output_.path() / parent));
  if (create) {
    // For a/b/x this records a/b and then a, since either may have just been created. The path
    // must be relative: the parent of a root is the root itself, so the loop would not end.
    for (fs::path at = parent; !at.empty(); at = at.parent_path()) written_folders_.insert(at);
  }
  return std::move(*folder);
}

std::expected<void, RefactorError> StagingWriter::make_folder(const fs::path& relative) {
  auto parent = folder_of(relative, true);
  if (!parent) return platform::forward_error(parent);
  if (auto made = parent->make_child(relative.filename().native()); !made) {
    return std::unexpected(path_io_error(made.error(), output_.path() / relative));
  }
  // folder_of recorded the ancestors only; the new folder is added here so that it is synced even
  // if no file follows.
  written_folders_.insert(relative);
  return {};
}

std::expected<bool, RefactorError> StagingWriter::write_and_read_back(const fs::path& relative, std::string_view bytes) {
  auto folder = folder_of(relative, true);
  if (!folder) return platform::forward_error(folder);
  const std::string name = relative.filename().native();
  auto file = folder->create_or_truncate(name);
  if (!file) return std::unexpected(path_io_error(file.error(), output_.path() / relative));
  // A step runs only if the one before it succeeded, so written keeps the first error; the extra
  // close below drops its own result for the same reason.
  platform::IoResult<void> written = file->write_all(bytes);
  if (written) written = file->sync();
  if (written) written = file->close();
  if (!written) {
    (void)file->close();
    return std::unexpected(path_io_error(written.error(), output_.path() / relative));
  }
  // The read is capped at the expected size, so a longer file shows up as exceeded. A mismatch is
  // returned as false, not as an error.
  auto back = folder->read_at_most(name, bytes.size());
  if (!back) return std::unexpected(path_io_error(back.error(), output_.path() / relative));
  return !back->exceeded && back->bytes == bytes;
}

std::expected<void, RefactorError> StagingWriter::save_sheet(const fs::path& relative, const sch::schdoc::SchDocument& document) {
  auto folder = folder_of(relative, true);
  if (!folder) return platform::forward_error(folder);
  auto saved = sch::schdoc::save_schdoc_file_at(document, *folder, relative.filename().native());
  if (!saved) return std::unexpected(RefactorError::upstream(saved.error()));
  return {};
}

std::expected<std::string, RefactorError> StagingWriter::read(const fs::path& relative, std::uint64_t max_bytes) const {
  auto folder = output_.descend(relative.parent_path(), false);
  if (!folder) return std::unexpected(path_io_error(folder.error(), output_.path() / relative.parent_path()));
  auto read = folder->read_at_most(relative.filename().native(), max_bytes);
  if (!read) return std::unexpected(path_io_error(read.error(), output_.path() / relative));
  if (read->exceeded) {
    std::string message(kSourceTooLarge);
    // kSourceTooLarge must contain {}: without it find gives npos and replace throws.
    message.replace(message.find("{}"), 2, (output_.path() / relative).string());
    return std::unexpected(RefactorError::rejected(message));
  }
  return std::move(read->bytes);
}

std::expected<bool, RefactorError> StagingWriter::remove_if_present(const fs::path& relative) {
  auto folder = folder_of(relative, false);
  if (!folder) return platform::forward_error(folder);
  const std::string name = relative.filename().native();
  auto status = folder->status(name);
  if (!status) return std::unexpected(path_io_error(status.error(), output_.path() / relative));
  if (!*status) return false;
  if (auto removed = folder->remove_file(name); !removed) return std::unexpected(path_io_error(removed.error(), output_.path() / relative));
  // Removal changes the parent's entries alone, so no ancestor is recorded. For a file directly in
  // the output folder this inserts an empty path, which sync_folders skips.
  written_folders_.insert(relative.parent_path());
  return true;
}

std::expected<void, RefactorError> StagingWriter::sync_folders() {
  std::vector<fs::path> folders(written_folders_.begin(), written_folders_.end());
  // Deeper folders go first: a/b, with depth 2, is synced before a, with depth 1, and the output
  // folder itself comes last.
  std::stable_sort(folders.begin(), folders.end(), [](const fs::path& a, const fs::path& b) { return depth(a) > depth(b); });
  for (const fs::path& relative : folders) {
    if (relative.empty()) continue;
    auto folder = output_.descend(relative, false);
    if (!folder) return std::unexpected(path_io_error(folder.error(), output_.path() / relative));
    if (auto synced = folder->sync(); !synced) return std::unexpected(path_io_error(synced.error(), output_.path() / relative));
  }
  if (auto synced = output_.sync(); !synced) return std::unexpected(path_io_error(synced.error(), output_.path()));
  return {};
}

}  // namespace norvex::cli::refactor
