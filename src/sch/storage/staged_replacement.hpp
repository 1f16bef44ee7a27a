#pragma once

// Publication of a finished schematic file by staged replacement: the bytes go to a new
// temporary file beside the destination, are flushed to disk, read back and checked, and only
// then is the temporary file renamed over the destination. On any failure the destination
// keeps its previous content and the temporary file is removed.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "sch/storage/stream_errors.hpp"

namespace norvex::platform {
class DirectoryHandle;
}

namespace norvex::sch {

// The caller's check of the bytes read back from the staged file.
using StagedFileCheck = std::function<std::expected<void, SchError>(std::string_view bytes)>;

// Publishes a schematic file (SchLib or SchDoc) after `check` accepted the bytes read back.
// `stamp` fixes the time in the staged names (tests); otherwise the current time is used.
std::expected<void, SchError> publish_staged_schematic_file(const std::filesystem::path& destination,
                                                            std::string_view bytes, const StagedFileCheck& check,
                                                            std::optional<std::uint64_t> stamp = std::nullopt);

// The same inside a folder held open: `name` in `folder`, every step from its descriptor.
std::expected<void, SchError> publish_staged_schematic_file_at(const platform::DirectoryHandle& folder, std::string_view name,
                                                               std::string_view bytes, const StagedFileCheck& check);

}  // namespace norvex::sch
