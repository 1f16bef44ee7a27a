#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/commands/commands.hpp"
#include "cli/commands/refactor/refactor_arguments.hpp"
#include "cli/commands/refactor/refactor_road.hpp"
#include "cli/console.hpp"
#include "cli/sheet_reading_warning.hpp"
#include "core/file_extension.hpp"
#include "design/budgets.hpp"
#include "multiboard/project/input_kind.hpp"
#include "multiboard/project/opening.hpp"
#include "multiboard/system/preparation.hpp"
#include "cli/preparation_progress.hpp"
#include "refactor/executor/design_apply.hpp"
#include "refactor/system/system_apply.hpp"

namespace norvex::cli {

namespace {

constexpr std::string_view kFailurePrefix = "Schematic refactor failed: ";
constexpr std::string_view kNotAProject = "Native refactor requires an explicit .PrjPcb or .PrjMbd";

int fail(std::string_view message) {
  print_error_line(std::string(kFailurePrefix) + std::string(message));
  return 1;
}

// Each sheet of a planned project that was read in part, and what the project lists that names
// nothing to admit, told before the outcome.
void warn_partly_read(const refactor::AdmittedProject& project) {
  for (const std::string& warning : project.unusable_documents) print_error_line("Warning: " + warning);
  for (const auto& [relative, findings] : project.partly_read) {
    warn_sheet_read_in_part(project.project_folder / relative, findings);
  }
}

// What the admission and the compile of a planned project found, told before the outcome.
void warn_planned(const refactor::DesignEditPlan& plan) {
  warn_partly_read(plan.admitted_project);
  for (const design::FindingLine& finding : plan.compile_findings) {
    print_error_line(design::console_finding_line(finding));
  }
}

// A plan that fails after its projects were admitted: what admission found in their sheets is
// told before the failure, which may well follow from it (a compile that misses what a sheet
// read in part held).
int fail_after_admission(const refactor::AdmittedFieldMapServices& services, const refactor::RefactorError& error) {
  for (const refactor::AdmittedProject* project : services.admitted_projects()) warn_partly_read(*project);
  return fail(error.located_message());
}

// A System refused is first told what its preparation finds in its own files and its boards,
// which the refusal may well follow from (a module that resolves no board, a member the project
// file no longer lists): the plan that refused kept none of it.
void warn_system_findings(const std::filesystem::path& project) {
  auto opened = multiboard::project::open_multiboard_project(project);
  if (!opened) return;
  ConsolePreparationObserver findings(ProgressWriteFailure::Ignored, ConsolePreparationObserver::Shown::Findings);
  (void)multiboard::system::prepare_multiboard_system(std::move(*opened), &findings);
}

int run_system_refactor(const RefactorArguments& arguments) {
  if (!write_stream(StreamId::Stderr, "Checking System object intent and child source relationships...\n")) return 101;
  refactor::AdmittedFieldMapServices services;
  auto plan = plan_system_refactor(arguments, services);
  if (!plan) {
    warn_system_findings(arguments.project);
    return fail_after_admission(services, plan.error());
  }
  for (const std::string& line : plan->system_findings) print_error_line(line);
  for (const refactor::DesignEditPlan& child : plan->child_edit_plans) warn_planned(child);
  if (!write_stream(StreamId::Stderr, "Child predictions verified; System connectivity will be checked after staging.\n")) {
    return 101;
  }
  if (arguments.apply) {
    if (!write_stream(StreamId::Stderr, "Writing and verifying common System candidate...\n")) return 101;
    auto outcome = refactor::system::apply_system_refactor(*plan, arguments.output.native());
    if (!outcome) return fail(outcome.error().located_message());
    return print_refactor_report({outcome->candidate_project_path, outcome->verified_marker_path,
                                  outcome->authored_edit_count});
  }
  // The output the apply would refuse is refused now, not after the user adds --apply.
  if (auto output = refactor::check_fresh_output_directory(arguments.output.native(), plan->admitted_system.staging_root);
      !output) {
    return fail(output.error().located_message());
  }
  const std::string preview = "Checked project: " + plan->admitted_system.project_path.string() +
                              "\nAuthored fields selected for rename: " + std::to_string(plan->authored_edit_count) +
                              "\nChild predictions verified. Use --apply to write the isolated candidate to " +
                              arguments.output.string() + ".\n";
  return write_stream(StreamId::Stdout, preview) ? 0 : 101;
}

}  // namespace

int run_refactor_command(const ArgumentList& args) {
  const auto parsed = parse_refactor_arguments(args);
  if (std::holds_alternative<RefactorHelpRequest>(parsed)) return print_to_stdout(refactor_help_text());
  if (std::holds_alternative<RefactorUsageError>(parsed)) {
    (void)write_stream(StreamId::Stderr, refactor_help_text());
    return 2;
  }
  const RefactorArguments& arguments = std::get<RefactorArguments>(parsed);
  const auto kind = multiboard::project::input_kind(arguments.project);
  if (kind == multiboard::project::InputKind::System) return run_system_refactor(arguments);
  if (kind != multiboard::project::InputKind::BoardProject) return fail(kNotAProject);

  if (!write_stream(StreamId::Stderr, "Checking object intent and current source relationships...\n")) return 101;
  refactor::AdmittedFieldMapServices services(design::ContractLimits{}.max_input_bytes, true);
  auto plan = plan_board_refactor(arguments, services);
  if (!plan) return fail_after_admission(services, plan.error());
  warn_planned(*plan);
  if (!write_stream(StreamId::Stderr, "Predicted compilation verified.\n")) return 101;
  if (arguments.apply) {
    auto outcome = refactor::apply_design_refactor(*plan, arguments.output.native());
    if (!outcome) return fail(outcome.error().located_message());
    return print_refactor_report({outcome->candidate_project_path, outcome->verified_marker_path,
                                  outcome->authored_edit_count});
  }
  if (auto output = refactor::check_design_output(*plan, arguments.output.native()); !output) {
    return fail(output.error().located_message());
  }
  const std::string preview = "Checked project: " + plan->admitted_project.project_path.string() +
                              "\nAuthored fields selected for rename: " +
                              std::to_string(refactor::count_selected_field_edits(*plan)) +
                              "\nPrediction verified. Use --apply to write the isolated candidate to " +
                              arguments.output.string() + ".\n";
  return write_stream(StreamId::Stdout, preview) ? 0 : 101;
}

int print_refactor_report(const RefactorReport& report) {
  const std::string text = "Verified project: " + report.project_path.string() + "\nRenamed authored fields: " +
                           std::to_string(report.renamed_fields) + "\nVerification: " + report.verification_path.string() +
                           "\n";
  return write_stream(StreamId::Stdout, text) ? 0 : 101;
}

}  // namespace norvex::cli
