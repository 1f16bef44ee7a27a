/*
 * Gathers a new file's bytes in memory and publishes them at the destination in one step when
 * finish is called. Until then write touches no disk, so I/O errors surface in finish, and a file
 * that is never finished leaves nothing behind.
 */
#include "cli/refactor/template/template_file.hpp"

#include "platform/staged_publication.hpp"
#include "platform/forward_error.hpp"

namespace norvex::cli::refactor::template_output {

std::expected<void, RefactorError> CreatedFile::write(std::string_view bytes) {
  bytes_.append(bytes);
  return {};
}

std::expected<void, RefactorError> CreatedFile::finish() {
  auto published = platform::publish_staged(destination_, {bytes_}, platform::staged_output_names(),
                                            {.how = platform::Publication::WithoutReplacing, .create_folders = true});
  // The buffer is released whether or not publishing worked, so a failed finish cannot be repeated
  // with the same bytes.
  bytes_.clear();
  bytes_.shrink_to_fit();
  if (!published) return std::unexpected(RefactorError::from_io_error(published.error().source));
  return {};
}

std::expected<CreatedFile, RefactorError> create_output_file(const std::filesystem::path& path) {
  return CreatedFile(path);
}

std::expected<void, RefactorError> write_new_file(const std::filesystem::path& path, std::string_view bytes) {
  auto file = create_output_file(path);
  if (!file) return platform::forward_error(file);
  if (auto written = file->write(bytes); !written) return written;
  return file->finish();
}

}  // namespace norvex::cli::refactor::template_output
