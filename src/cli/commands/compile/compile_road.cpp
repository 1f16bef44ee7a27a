#include "cli/commands/compile/compile_road.hpp"

namespace norvex::cli::compile {

std::expected<std::string, std::string> compile_design_road(const std::filesystem::path&) {
  return std::unexpected(std::string("design compilations are not available in this build"));
}

std::expected<std::string, std::string> compile_system_road(const std::filesystem::path&) {
  return std::unexpected(std::string("multi-board projects are not available in this build"));
}

}  // namespace norvex::cli::compile
