#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/commands/extract/extract_options.hpp"

namespace norvex::cli {

// Writes the symbols placed on each schematic document as SchLib files below the output
// folder (one folder per document when there are several and individual files are asked
// for), reports each symbol on standard error and ends with the totals. True when no document
// and no symbol failed; the error is the text for the failure line.
std::expected<bool, std::string> extract_schdoc_documents(const std::vector<std::filesystem::path>& documents,
                                                          const std::filesystem::path& output_dir,
                                                          const ExtractOptions& options);

}  // namespace norvex::cli
