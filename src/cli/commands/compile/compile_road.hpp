#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace norvex::cli::compile {

// The compilation c0 text of a SchDoc or PrjPcb input, or the text of the failure.
std::expected<std::string, std::string> compile_design_road(const std::filesystem::path& input);

// The compilation c0 text of a multi-board project, or the text of the failure.
std::expected<std::string, std::string> compile_system_road(const std::filesystem::path& input);

}  // namespace norvex::cli::compile
