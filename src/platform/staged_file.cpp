/*
 * Writes pieces to a newly created file, retrying under another name while names are taken, and
 * hands back the path once the bytes are flushed and the file is closed. A failed write goes
 * through discard_staged_file before it is reported.
 */
#include "platform/staged_file.hpp"

#include "platform/files.hpp"

namespace norvex::platform {

IoResult<void> discard_staged_file(const std::filesystem::path& staged) {
  if (!status_of_link(staged)) return {};
  // The file may vanish between the check above and this removal, so NotFound is success too.
  if (auto removed = remove_file(staged); !removed && !removed.error().is(IoErrorKind::NotFound)) return removed;
  return {};
}

std::expected<std::filesystem::path, StagingFailure> write_staged_file(
    const std::filesystem::path& directory, std::initializer_list<std::string_view> pieces,
    const std::function<std::string()>& next_name, int max_attempts) {
  for (int attempt = 0; attempt < max_attempts; ++attempt) {
    std::filesystem::path staged = directory / next_name();
    auto file = create_new_file(staged);
    if (!file) {
      // Only a taken name is worth another attempt; a different error ends the loop at once.
      if (file.error().is(IoErrorKind::AlreadyExists)) continue;
      return std::unexpected(StagingFailure{StagingFailure::Step::Create, std::move(staged), file.error(), std::nullopt});
    }
    IoResult<void> written;
    for (std::string_view piece : pieces) {
      // After the first failure the remaining pieces are skipped, so `written` keeps the error
      // that started it.
      if (written) written = file->write_all(piece);
    }
    if (written) written = file->sync();
    if (written) written = file->close();
    if (written) return staged;
    (void)file->close();
    // A failed removal is reported beside the write error and does not replace it.
    std::optional<IoError> cleanup_error;
    if (auto removed = discard_staged_file(staged); !removed) cleanup_error = removed.error();
    return std::unexpected(
        StagingFailure{StagingFailure::Step::Write, std::move(staged), written.error(), std::move(cleanup_error)});
  }
  return std::unexpected(StagingFailure{StagingFailure::Step::Exhausted, {},
                                        IoError::simple(IoErrorKind::AlreadyExists, "every temporary name is taken"),
                                        std::nullopt});
}

}  // namespace norvex::platform
