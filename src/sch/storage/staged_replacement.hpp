#pragma once

// Publication of a finished file by staged replacement: the bytes go to a new temporary file
// beside the destination, are flushed to disk, read back and checked, and only then is the
// temporary file renamed over the destination. On any failure the destination keeps its
// previous content and the temporary file is removed.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/os_error.hpp"
#include "sch/storage/stream_errors.hpp"

namespace norvex::sch {

// The caller's check of the bytes read back from the staged file.
using StagedFileCheck = std::function<std::expected<void, SchError>(std::string_view bytes)>;

// A failure of the staged procedure itself, under its generic step names ("write staged
// file", "replace destination", ...). A refusal by the check is reported as `check_failed`
// and the check keeps its own error.
struct StagedStepFailure {
  std::string operation;
  std::filesystem::path path;
  platform::IoError error;
};
struct StagedCheckRefused {};

// The procedure shared by every kind of file that is published by staged replacement.
// `check` returns false to refuse the bytes. `time_value` names the attempt's files.
std::expected<void, std::variant<StagedStepFailure, StagedCheckRefused>> replace_file_staged(
    const std::filesystem::path& destination, std::string_view bytes,
    const std::function<bool(std::string_view)>& check, std::uint64_t time_value);

// The current time in nanoseconds since 1970 (0 for a clock before it).
std::uint64_t staged_time_value();
// The value the next staged name will take from the process-wide counter.
std::uint64_t peek_staged_name_counter();
// ".norvex-tembly.{time}.{counter}.tmp"
std::string staged_file_name(std::uint64_t time_value, std::uint64_t counter);

// Publishes a schematic file (SchLib or SchDoc) after `check` accepted the bytes read back.
std::expected<void, SchError> publish_staged_schematic_file(const std::filesystem::path& destination,
                                                            std::string_view bytes, const StagedFileCheck& check);

}  // namespace norvex::sch
