#pragma once

// The board road of the refactor command: the decision input is read and checked against the
// project's admitted sources and planned with its predicted recompile; nothing is written
// until an apply, and then only into the fresh output folder.

#include <expected>
#include <filesystem>
#include <span>
#include <vector>

#include "cli/commands/refactor/refactor_arguments.hpp"
#include "refactor/csv_input/admitted_field_map_services.hpp"
#include "refactor/csv_input/field_map_resolution.hpp"
#include "refactor/executor/design_edit_plan.hpp"
#include "refactor/field_map_plan.hpp"
#include "refactor/refactor_error.hpp"
#include "refactor/system/system_edit_plan.hpp"

namespace norvex::cli {

// A field map named *.json (any case) is a rename template; any other name is read as CSV.
std::expected<std::vector<refactor::FieldMapProjectPlan>, refactor::RefactorError> read_field_map(
    const std::filesystem::path& path, std::span<const std::filesystem::path> board_projects,
    refactor::FieldMapProjectServices& services);

// The plan of a PrjPcb refactor by its decision input: a field map through its edit request, or
// a proposal through the proposal driver. A field map's projects are admitted by `services`,
// which keep each admission and its compile, so that what admission found in the sources can be
// told also when the plan fails after it.
std::expected<refactor::DesignEditPlan, refactor::RefactorError> plan_board_refactor(
    const RefactorArguments& arguments, refactor::AdmittedFieldMapServices& services);

inline constexpr std::string_view kBoardProjectUnavailable = "Declared board project unavailable";
inline constexpr std::string_view kNoBoardProjects = "System has no declared board projects";

// The plan of a PrjMbd refactor: a field map read against the System's declared board projects
// (admitted by `services`) and planned as their requests, or a proposal through the System
// proposal road.
std::expected<refactor::system::SystemEditPlan, refactor::RefactorError> plan_system_refactor(
    const RefactorArguments& arguments, refactor::AdmittedFieldMapServices& services);

}  // namespace norvex::cli
