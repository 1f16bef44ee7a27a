#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "platform/os_error.hpp"

namespace norvex::platform {

// The first half of every publication that is never seen half-written: the bytes go to a new
// file beside the destination, created exclusively (never through an existing entry or a
// link), written in full, flushed to disk and closed. The caller then links or renames it to
// its destination and removes it.

struct StagingFailure {
  enum class Step {
    Create,     // a temporary file could not be created
    Write,      // writing, flushing or closing it failed; it has been removed
    Exhausted,  // every temporary name tried was taken
  };
  Step step;
  std::filesystem::path path;  // the temporary file (empty for Exhausted)
  IoError error;               // the system's error (AlreadyExists for Exhausted)
  // Set when the temporary file of a failed write could not be removed.
  std::optional<IoError> cleanup_error;
};

// Writes the pieces, in order, to a new file in `directory` (empty: the current directory,
// without a leading "./"). `next_name` gives the file name of each attempt; a name that is
// taken moves on to the next one, up to `max_attempts` names. Gives the staged file's path.
std::expected<std::filesystem::path, StagingFailure> write_staged_file(
    const std::filesystem::path& directory, std::initializer_list<std::string_view> pieces,
    const std::function<std::string()>& next_name, int max_attempts);

// Removes the staged file of a publication that did not complete. A file that is already gone,
// or that cannot even be examined, counts as removed; the error is that of a failed removal.
std::expected<void, IoError> discard_staged_file(const std::filesystem::path& staged);

}  // namespace norvex::platform
