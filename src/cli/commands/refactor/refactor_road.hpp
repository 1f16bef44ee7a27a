#pragma once

// The board road of the refactor command as far as this build goes: the project and its
// decision input are read and checked against the project's admitted sources, and a field map
// must select at least one authored edit for it. Nothing is written; the output folder is not
// touched.

#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands/refactor/refactor_arguments.hpp"
#include "cli/refactor/csv_input/field_map_resolution.hpp"
#include "cli/refactor/field_map_plan.hpp"
#include "cli/refactor/refactor_error.hpp"

namespace norvex::cli {

inline constexpr std::string_view kBoardPlanningNotBuilt = "design edit planning is not available in this build";

// A field map named *.json (any case) is a rename template; any other name is read as CSV.
std::expected<std::vector<refactor::FieldMapProjectPlan>, refactor::RefactorError> read_field_map(
    const std::filesystem::path& path, std::span<const std::filesystem::path> board_projects,
    refactor::FieldMapProjectServices& services);

// The failure's text, or nothing when the inputs hold.
std::expected<void, std::string> check_board_refactor_inputs(const RefactorArguments& arguments);

}  // namespace norvex::cli
