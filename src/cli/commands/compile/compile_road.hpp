#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <vector>

#include "design/sources.hpp"

namespace norvex::platform {
class StagedOutputFile;
}

namespace norvex::cli::compile {

// The compilation c0 text of a SchDoc or PrjPcb input written into `out`, once, as it is proved,
// and the lines of its findings; or the text of the failure, when `out` holds a text that is not to
// be published. The compilation made is held until the next one or the end of the process.
std::expected<std::vector<design::FindingLine>, std::string> compile_design_road(const std::filesystem::path& input,
                                                                         platform::StagedOutputFile& out);

// The compilation c0 text of a multi-board project written into `out`, or the text of the
// failure.
std::expected<void, std::string> compile_system_road(const std::filesystem::path& input,
                                                     platform::StagedOutputFile& out);

}  // namespace norvex::cli::compile
