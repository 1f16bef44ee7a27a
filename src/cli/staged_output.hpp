#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

#include "platform/os_error.hpp"

namespace norvex::platform {
class StagedOutputFile;
struct PublishError;
}

namespace norvex::cli {

// Why a product could not be published to its file.
struct StagedOutputError {
  struct Io {
    std::string operation;  // "create staged output", "write staged output", "publish staged output", ...
    platform::IoError error;
  };
  struct OutputExists {};
  struct TemporaryNameExhausted {};
  std::variant<Io, OutputExists, TemporaryNameExhausted> kind;

  std::string message() const;
  std::string structured() const;
};

// Publishes a product under `destination` without ever replacing or partly writing it: the
// bytes and one newline go to a new temporary file beside the destination, which is flushed
// to disk and then hard-linked to the destination name (failing if that name exists).
std::expected<void, StagedOutputError> publish_staged_output(const std::filesystem::path& destination,
                                                             std::string_view bytes);

// The same for a product already written into its staged file beside the destination, the
// newline still to come.
std::expected<void, StagedOutputError> publish_staged_output(const std::filesystem::path& destination,
                                                             platform::StagedOutputFile& staged);

// The failure of a scratch file that could not be made or written, as a staged output's.
StagedOutputError staged_scratch_error(platform::PublishError failure);

}  // namespace norvex::cli
