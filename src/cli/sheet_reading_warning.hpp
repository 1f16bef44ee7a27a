#pragma once

// The warning a command prints beside what it made of a sheet or library read in part, so that
// records or symbols the reader left unread are never taken for the whole file.

#include <filesystem>
#include <span>
#include <string>

namespace norvex::cli {

// "Warning: {path} was read in part: {finding}; {finding}" on standard error; nothing when there
// is no finding.
void warn_sheet_read_in_part(const std::filesystem::path& path, std::span<const std::string> findings);

}  // namespace norvex::cli
