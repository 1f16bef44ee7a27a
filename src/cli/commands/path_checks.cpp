#include "cli/commands/path_checks.hpp"

#include <fmt/format.h>

#include "platform/files.hpp"

namespace norvex::cli {

std::expected<void, std::string> create_output_directory(const std::filesystem::path& folder) {
  auto made = platform::create_directory_tree(folder);
  if (made) return {};
  return std::unexpected(fmt::format("Cannot create output directory {}: {}", folder.string(), made.error().display()));
}

std::optional<std::string> input_file_refusal(const std::filesystem::path& path) {
  auto status = platform::status_following_links(path);
  if (!status) return fmt::format("Cannot read {}: {}", path.string(), status.error().display());
  if (!status->is_regular) return fmt::format("{} is not a regular file", path.string());
  return std::nullopt;
}

}  // namespace norvex::cli
