#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "cli/commands/commands.hpp"
#include "cli/commands/refactor/refactor_arguments.hpp"
#include "cli/commands/refactor/refactor_road.hpp"
#include "cli/console.hpp"
#include "cli/extension.hpp"

namespace norvex::cli {

namespace {

constexpr std::string_view kFailurePrefix = "Schematic refactor failed: ";
constexpr std::string_view kNotAProject = "Native refactor requires an explicit .PrjPcb or .PrjMbd";
constexpr std::string_view kSystemsNotBuilt = "multi-board projects are not available in this build";

int fail(std::string_view message) {
  print_error_line(std::string(kFailurePrefix) + std::string(message));
  return 1;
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
  if (has_extension_ignore_case(arguments.project, "PrjMbd")) return fail(kSystemsNotBuilt);
  if (!has_extension_ignore_case(arguments.project, "PrjPcb")) return fail(kNotAProject);

  if (!write_stream(StreamId::Stderr, "Checking object intent and current source relationships...\n")) return 101;
  const auto checked = check_board_refactor_inputs(arguments);
  if (!checked) return fail(checked.error());
  // The decision inputs hold; what follows them, the planning of the edits with its predicted
  // recompile and the staging of a candidate, is not in this build, so nothing is claimed.
  return fail(kBoardPlanningNotBuilt);
}

}  // namespace norvex::cli
