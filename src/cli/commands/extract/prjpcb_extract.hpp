#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "cli/commands/extract/extract_options.hpp"

namespace norvex::cli {

// Reads a board project and extracts the symbols of its schematic documents into the output
// folder's "schlib" folder and the footprints of its boards into its "pcblib" folder. True
// when both extractions that ran succeeded; the error is the text for the failure line. A run
// that does not succeed removes every file and folder it made, and says how many files went.
std::expected<bool, std::string> extract_prjpcb_project(const std::filesystem::path& project,
                                                        const ExtractOptions& options);

}  // namespace norvex::cli
