/*
 * Writes an inspection as console text, from a line of totals through the tables to a closing
 * summary. Every piece goes through the sink in reading order, and the first failed write ends the
 * report and is handed back to the caller. Sections for reviews and diagnostics appear when their
 * maps have entries. The numbers come from the inspection as recorded, apart from the sum of
 * memberships, the partition numbers and the unavailable pins, which are worked out here.
 */
#include "system_nets/system_nets_report.hpp"

#include <algorithm>

namespace norvex::system_nets {

std::string reword_review_issue(std::string_view issue) {
  // Both special cases need an exact, case-sensitive match. Other issues keep their words and just
  // lose underscores, so "pin_not_found" reads "pin not found".
  if (issue == "component_not_found") return "Saved connector not matched";
  if (issue == "canonical net membership unavailable") return "Pin matched; net tracing unavailable";
  std::string text(issue);
  std::replace(text.begin(), text.end(), '_', ' ');
  return text;
}

namespace {

std::string partition_title(const SystemNetPartition& partition) {
  // A net without names still gets a title, so its numbered heading is never blank.
  if (partition.names.empty()) return "(no system alias)";
  std::string joined;
  for (const std::string& name : partition.names) {
    if (!joined.empty()) joined.append(" / ");
    joined.append(name);
  }
  // Cleaning comes after joining, so names with a tab or line break, such as "A\tB" and "C\nD",
  // stay on one heading line as "A B / C D".
  return sanitize_console_text(joined);
}

}  // namespace

std::expected<void, platform::IoError> print_system_nets_report(const TextSink& sink,
                                                                const SystemNetInspection& inspection) {
  using Written = std::expected<void, platform::IoError>;
  std::uint64_t memberships = 0;
  // The total is needed in the very first line, before any table is written.
  for (const auto& partition : inspection.partitions) memberships += partition.memberships.size();
  if (Written w = sink("System nets: " + std::to_string(inspection.partitions.size()) + " partitions; " +
                       std::to_string(inspection.board_instance_count) + " board instances; " +
                       std::to_string(memberships) + " child-net memberships; " +
                       std::to_string(inspection.exact_binding_count) + "/" +
                       std::to_string(inspection.endpoint_pin_count) + " exact connector bindings\n");
      !w) {
    return w;
  }
  std::size_t number = 0;
  std::vector<TableRow> rows;
  for (const auto& partition : inspection.partitions) {
    // Numbers start at 1 and follow the order of the partitions; they are positions in this
    // report, not ids of nets.
    if (Written w = sink("\nSystem net " + std::to_string(++number) + ": " + partition_title(partition) + "\n"); !w) {
      return w;
    }
    // One row buffer serves all tables and must be emptied before each, or rows of the previous
    // net would be printed again.
    rows.clear();
    for (const auto& membership : partition.memberships) {
      rows.push_back({membership.board_instance, membership.compiled_net, std::to_string(membership.pins)});
    }
    if (Written w = write_text_table(sink, {"Board instance", "Compiled net", "Pins"}, rows); !w) return w;
  }
  if (!inspection.review_groups.empty()) {
    if (Written w = sink("\nConnections needing review\n"); !w) return w;
    rows.clear();
    // The connector key separates the groups but is not shown, so two rows may carry the same
    // label.
    for (const auto& [key, count] : inspection.review_groups) {
      rows.push_back({key.label, std::to_string(count), reword_review_issue(key.issue)});
    }
    if (Written w = write_text_table(sink, {"Board / connector", "Affected pins", "Issue"}, rows); !w) return w;
  }
  if (!inspection.coverage_diagnostics.empty()) {
    if (Written w = sink("\nCoverage diagnostics\n"); !w) return w;
    for (const auto& [text, count] : inspection.coverage_diagnostics) {
      // These texts are printed outside a table, so they are cleaned here.
      if (Written w = sink("- " + sanitize_console_text(text) + " (" + std::to_string(count) + ")\n"); !w) return w;
    }
  }
  // The builder never counts more exact bindings than pins; should a record say otherwise, no
  // pin is unavailable rather than a wrapped-around count.
  const std::uint64_t unavailable = inspection.endpoint_pin_count > inspection.exact_binding_count
                                        ? inspection.endpoint_pin_count - inspection.exact_binding_count
                                        : 0;
  std::string summary = "\nInspection summary\nEndpoint pins mapped to child nets: " +
                        std::to_string(inspection.exact_binding_count) + " / " +
                        std::to_string(inspection.endpoint_pin_count) + " (" + std::to_string(unavailable) +
                        " unavailable)\n";
  // Left out when zero, so a System without such pins gets no extra line.
  if (inspection.intermediary_pin_count != 0) {
    summary += "System intermediary pins: " + std::to_string(inspection.intermediary_pin_count) + "\n";
  }
  // The flag alone decides this ending; the maps are not consulted. A complete inspection stops
  // here, without the notes on partial coverage.
  if (inspection.complete) return sink(summary + "No connectivity coverage gaps reported.\n");
  summary += "Coverage is partial; the available net tables remain usable.\n";
  // The sentences refer to the table above, which exists under the same condition.
  if (!inspection.review_groups.empty()) {
    summary +=
        "Affected pins are grouped above. A saved connector can fail to match even when the schematic component "
        "exists.\nA matched pin with unavailable tracing has no admitted canonical net association.\n";
  }
  return sink(summary + "Diagnostic counts may repeat per pin; they are not counts of separate electrical faults.\n");
}

}  // namespace norvex::system_nets
