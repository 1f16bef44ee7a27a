#pragma once

#include <expected>
#include <filesystem>
#include <string>

#include "cli/commands/split/split_schlib_road.hpp"

namespace norvex::cli {

// Opens the footprint library, reports its footprint count and writes one library per
// footprint into the folder; the error text of the first failure. Footprints the lenient
// reading of the library lost count as failed.
std::expected<SplitTally, std::string> split_pcblib_road(const std::filesystem::path& input,
                                                         const std::filesystem::path& output_dir);

}  // namespace norvex::cli
