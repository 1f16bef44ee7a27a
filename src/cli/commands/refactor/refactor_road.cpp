#include "cli/commands/refactor/refactor_road.hpp"

#include "core/checked_reserve.hpp"
#include "design/prepared.hpp"
#include "multiboard/prjmbd/prjmbd_project.hpp"
#include "multiboard/system/preparation.hpp"
#include "platform/files.hpp"
#include "platform/forward_error.hpp"
#include "refactor/csv_input/admitted_field_map_services.hpp"
#include "refactor/csv_input/field_map_csv.hpp"
#include "refactor/csv_input/field_map_template.hpp"
#include "refactor/executor/design_proposal.hpp"
#include "refactor/source/path_rules.hpp"
#include "refactor/system/system_proposal.hpp"
#include "platform/io_error_at.hpp"

namespace norvex::cli {

namespace fs = std::filesystem;

std::expected<std::vector<refactor::FieldMapProjectPlan>, refactor::RefactorError> read_field_map(
    const fs::path& path, std::span<const fs::path> board_projects, refactor::FieldMapProjectServices& services) {
  if (refactor::is_rename_template_path(path)) return refactor::read_field_map_json(path, board_projects, services);
  return refactor::read_field_map_csv(path, board_projects, services);
}

std::expected<refactor::DesignEditPlan, refactor::RefactorError> plan_board_refactor(
    const RefactorArguments& arguments, refactor::AdmittedFieldMapServices& services) {
  if (arguments.input_kind == RefactorInputKind::Proposal) {
    return refactor::plan_design_proposal(arguments.project.native(), arguments.input.native());
  }
  // The field map is read, and refused for what it holds, before the project it may touch is
  // looked at: the project as named is the one allowed, which the reading admits.
  const std::vector<fs::path> board_projects{arguments.project};
  auto plans = read_field_map(arguments.input, board_projects, services);
  if (!plans) return platform::forward_error(plans);
  // The plans name their projects by their canonical files.
  auto project = platform::canonical_path(arguments.project);
  if (!project) {
    return std::unexpected(refactor::RefactorError::from_io_error(platform::io_error_at(arguments.project, project.error())));
  }
  auto request = refactor::field_map_edit_request(*plans, *project);
  if (!request) return platform::forward_error(request);
  auto taken = services.take_admitted_compile(request->project_path);
  if (!taken) return refactor::plan_design_edits(*request);
  return refactor::plan_admitted_design_edits(*request, std::move(taken->first), std::move(taken->second));
}

std::expected<refactor::system::SystemEditPlan, refactor::RefactorError> plan_system_refactor(
    const RefactorArguments& arguments, refactor::AdmittedFieldMapServices& services) {
  // A proposal is read, and refused for what it holds, before the System it names.
  if (arguments.input_kind == RefactorInputKind::Proposal) {
    return refactor::system::plan_system_proposal(arguments.project.native(), arguments.input.native());
  }
  // A system document that cannot be read is refused before the field map's members are looked
  // up, with its file and cause: every later check would only find the system it leaves empty.
  if (auto opened = multiboard::system::open_system_project(arguments.project); !opened) {
    return std::unexpected(refactor::RefactorError::upstream(std::move(opened.error())));
  }
  auto prjmbd = multiboard::prjmbd::open_prjmbd(arguments.project);
  if (!prjmbd) return std::unexpected(refactor::RefactorError::from_io_error(prjmbd.error()));
  std::vector<fs::path> board_projects;
  for (const multiboard::prjmbd::PrjMbdMember* member : multiboard::prjmbd::board_project_members(*prjmbd)) {
    // The member is refused by the board project it names: where the reader looked for it, or
    // as its path leads from the PrjMbd's folder when the reader could not look.
    if (!member->resolved_path) {
      return refactor::refusal_at(refactor::normalize_path_lexically(arguments.project.parent_path() /
                                                                     refactor::forward_slashes(member->document_path)),
                                  kBoardProjectUnavailable);
    }
    auto status = platform::status_following_links(*member->resolved_path);
    if (!status || !status->is_regular) return refactor::refusal_at(*member->resolved_path, kBoardProjectUnavailable);
    auto canonical = platform::canonical_path(*member->resolved_path);
    if (!canonical) {
      return std::unexpected(refactor::RefactorError::from_io_error(platform::io_error_at(*member->resolved_path, canonical.error())));
    }
    board_projects.push_back(std::move(*canonical));
  }
  if (board_projects.empty()) return refactor::refusal(kNoBoardProjects);
  auto plans = read_field_map(arguments.input, board_projects, services);
  if (!plans) return platform::forward_error(plans);
  std::vector<refactor::ProjectEditRequest> requests;
  core::reserve_bounded(requests, plans->size());
  for (const refactor::FieldMapProjectPlan& plan : *plans) requests.push_back(refactor::to_project_edit_request(plan));
  return refactor::system::plan_system_field_map(arguments.project, std::move(requests));
}

}  // namespace norvex::cli
