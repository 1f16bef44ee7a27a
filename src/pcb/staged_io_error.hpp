#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/os_error.hpp"

namespace norvex::pcb {

// The I/O failure of one step of a staged board or library output: which step ("replace
// destination", "clean staged file" ...), on which path, and the operating system's error.
struct StagedIoError {
  // The staged file could not be removed after the step above had already failed. It travels
  // with the first cause, so the user learns both why the output failed and what was left.
  struct CleanupFailure {
    std::filesystem::path path;
    platform::IoError source;
  };

  std::filesystem::path path;
  std::string operation;
  platform::IoError source;
  std::optional<CleanupFailure> cleanup_failure;

  // The I/O error's text, followed by the cleanup failure when there is one.
  std::string message() const;
  std::string structured() const;
};

}  // namespace norvex::pcb
