#include "cli/commands/refactor/refactor_road.hpp"

#include "cli/refactor/csv_input/admitted_field_map_services.hpp"
#include "cli/refactor/csv_input/field_map_csv.hpp"
#include "cli/refactor/csv_input/field_map_template.hpp"
#include "cli/refactor/executor/design_proposal.hpp"
#include "platform/files.hpp"

namespace norvex::cli {

namespace fs = std::filesystem;

std::expected<std::vector<refactor::FieldMapProjectPlan>, refactor::RefactorError> read_field_map(
    const fs::path& path, std::span<const fs::path> board_projects, refactor::FieldMapProjectServices& services) {
  if (refactor::is_rename_template_path(path)) return refactor::read_field_map_json(path, board_projects, services);
  return refactor::read_field_map_csv(path, board_projects, services);
}

std::expected<refactor::DesignEditPlan, refactor::RefactorError> plan_board_refactor(const RefactorArguments& arguments) {
  if (arguments.input_kind == RefactorInputKind::Proposal) {
    return refactor::plan_design_proposal(arguments.project.native(), arguments.input.native());
  }
  // The field map names its projects by their files; the one allowed is this project's file.
  auto project = platform::canonical_path(arguments.project);
  if (!project) return std::unexpected(refactor::RefactorError::from_io_error(project.error()));
  refactor::AdmittedFieldMapServices services;
  const std::vector<fs::path> board_projects{*project};
  auto plans = read_field_map(arguments.input, board_projects, services);
  if (!plans) return std::unexpected(plans.error());
  auto request = refactor::field_map_edit_request(*plans, *project);
  if (!request) return std::unexpected(request.error());
  return refactor::plan_design_edits(*request);
}

}  // namespace norvex::cli
