#include "cli/commands/compile/compile_road.hpp"

#include "design/compilation/compilation_validation.hpp"
#include "design/compilation_entry/compile_entry.hpp"
#include "design/project/design_limits.hpp"
#include "design/project/schematic_contract.hpp"

namespace norvex::cli::compile {

std::expected<std::string, std::string> compile_design_road(const std::filesystem::path& input) {
  const design::project::DesignLimits design_limits;
  const design::project::ContractLimits contract_limits;
  auto compiled = design::compilation::compile_entry_file(input, design_limits, contract_limits);
  if (!compiled) return std::unexpected(compiled.error().message());
  auto text = design::compilation::render_compilation_c0_output(compiled->compilation, contract_limits);
  if (!text) return std::unexpected(text.error().message());
  return std::move(*text);
}

std::expected<std::string, std::string> compile_system_road(const std::filesystem::path&) {
  return std::unexpected(std::string("multi-board projects are not available in this build"));
}

}  // namespace norvex::cli::compile
