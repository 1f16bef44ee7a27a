/*
 * Sorts an argument list into a help request, a usage error or a filled set of arguments, by the
 * shape of the list alone: no file is opened and no extension is checked. A first pass looks for
 * help, so a later one is found even behind an error. A second pass fills three optional slots,
 * where an empty slot also means "not given yet".
 */
#include "cli/commands/refactor/refactor_arguments.hpp"

#include <optional>

namespace norvex::cli {

std::string refactor_help_text() {
  return "Usage: norvex-skelder refactor PROJECT.PrjPcb|PROJECT.PrjMbd (--proposal FILE.json | --field-map "
         "FILE.csv|FILE.json) --output DIRECTORY [--apply]\n"
         "\n"
         "Check explicit object and compiled-net decisions against current sources.\n"
         "Without --apply, validate child predictions and print a terminal preview.\n"
         "With --apply, stage one fresh candidate tree and verify its connectivity.\n"
         "CSV or grouped-template JSON blank new_value/new_netname choices retain current values.\n"
         "Ordinary local relative source providers are required. Original CAD files remain unchanged.\n"
         "Generated label insertion, PCB/MbsDoc naming updates and full MCO are separate work.\n";
}

std::variant<RefactorArguments, RefactorHelpRequest, RefactorUsageError> parse_refactor_arguments(const ArgumentList& args) {
  if (args.size() <= 1) return RefactorHelpRequest{};
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "-h" || args[i] == "--help") return RefactorHelpRequest{};
  }
  RefactorArguments parsed;
  std::optional<std::string> project;
  std::optional<std::string> input;
  std::optional<std::string> output;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // The value of an option may begin with "-"; only a missing or empty one is refused.
    const auto value = [&](std::optional<std::string>& slot) {
      // A filled slot refuses a repeat. Proposal and field map share one slot, so giving both is
      // refused here too.
      if (slot || i + 1 >= args.size() || args[i + 1].empty()) return false;
      // Moves the loop's own index, so the value is not read again as an argument: with "-o" at 4,
      // the value is taken from 5 and the loop goes on at 6.
      slot = args[++i];
      return true;
    };
    if (arg == "-o" || arg == "--output") {
      if (!value(output)) return RefactorUsageError{};
    } else if (arg == "--apply") {
      if (parsed.apply) return RefactorUsageError{};
      parsed.apply = true;
    } else if (arg == "--proposal" || arg == "--field-map") {
      if (!value(input)) return RefactorUsageError{};
      parsed.input_kind = arg == "--proposal" ? RefactorInputKind::Proposal : RefactorInputKind::FieldMap;
    } else if (arg.empty() || arg.starts_with('-') || project) {
      // Unknown options, empty arguments and a second project all end here.
      return RefactorUsageError{};
    } else {
      project = arg;
    }
  }
  if (!project || !input || !output) return RefactorUsageError{};
  parsed.project = *project;
  parsed.input = *input;
  parsed.output = *output;
  return parsed;
}

}  // namespace norvex::cli
