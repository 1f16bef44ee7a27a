#pragma once

#include <filesystem>

#include "platform/os_error.hpp"

namespace norvex::platform {

// The error told about one file: its kind kept, its text "{path}: {system text}", so that a
// "No such file or directory" says which.
IoError io_error_at(const std::filesystem::path& path, const IoError& error);

}  // namespace norvex::platform
