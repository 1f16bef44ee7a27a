#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/os_error.hpp"

namespace norvex::cli {

// The project files (PrjPcb or PrjMbd) directly inside one directory, in listing order.
std::expected<std::vector<std::filesystem::path>, platform::IoError> list_project_files(
    const std::filesystem::path& directory);

// Finds the one project the user evidently means: in the root, else in its immediate child
// directories (where a multi-board project wins). The error is the text to show the user.
std::expected<std::filesystem::path, std::string> discover_project_file(const std::filesystem::path& root);

}  // namespace norvex::cli
