#pragma once

#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace norvex::cli {

// Checks of the paths a command reads and writes, whose failures name the path they are about:
// an operating system's text alone ("Not a directory") leaves a user guessing which path it
// meant.

// Creates the output folder and its missing parents, walked from the file system's root through
// real folders only, as a review bundle's root is: an output is never written through a link
// into another folder (a project's, say) that its path does not name. A link on the way: "Output
// must traverse only real directories: {}" with the route walked so far; a file where a folder
// must be, or a failure of the system: "Cannot create output directory {}: {}" with the folder
// and the system's text.
std::expected<void, std::string> create_output_directory(const std::filesystem::path& folder);

// Nothing for a regular file (links followed); otherwise the text that refuses the input:
// "{} is not a regular file" for a folder, a pipe or a device, the system's text with the path
// when the file cannot be looked at.
std::optional<std::string> input_file_refusal(const std::filesystem::path& path);

}  // namespace norvex::cli
