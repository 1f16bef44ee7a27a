/*
 * Turns the results of the platform's folder and file calls into refusal texts that name the path;
 * success is an empty expected for the output folder and nullopt for an input file.
 */
#include "cli/commands/path_checks.hpp"

#include <cerrno>

#include <fmt/format.h>

#include "platform/directory_handle.hpp"
#include "platform/files.hpp"

namespace norvex::cli {

std::expected<void, std::string> create_output_directory(const std::filesystem::path& folder) {
  auto made = platform::open_real_folder(folder, true);
  if (made) return {};
  // A link is tested first, and its `not_real` path must be set because it is dereferenced; `io`
  // is used only when `not_real` is empty.
  const platform::RealFolderError& error = made.error();
  if (error.link) return std::unexpected(fmt::format("Output must traverse only real directories: {}", error.not_real->string()));
  // A file where a folder must be is what the system says of it.
  const platform::IoError cause = error.not_real ? platform::IoError::from_errno(ENOTDIR) : error.io;
  return std::unexpected(fmt::format("Cannot create output directory {}: {}", folder.string(), cause.display()));
}

std::optional<std::string> input_file_refusal(const std::filesystem::path& path) {
  auto status = platform::status_following_links(path);
  if (!status) return fmt::format("Cannot read {}: {}", path.string(), status.error().display());
  if (!status->is_regular) return fmt::format("{} is not a regular file", path.string());
  return std::nullopt;
}

}  // namespace norvex::cli
