/*
 * Decides whether a compiled design is fit for a rename and whether it still has the predicted net
 * partitions. The checks nest: source coverage is tested inside qualification, and qualification
 * inside partition verification, with an inner refusal handed up unchanged. Partitions are
 * therefore compared only for a design that has already qualified. No state is kept between calls.
 */
#include "refactor/executor/compilation_qualification.hpp"

#include <algorithm>
#include <string>

#include "core/checked_reserve.hpp"
#include "design/prepared.hpp"
#include "design/sources.hpp"
#include "design/views.hpp"
#include "refactor/csv_input/field_map_resolution.hpp"

namespace norvex::refactor {

std::vector<CompiledNetRow> compiled_net_rows(const design::prepared_design::PreparedDesign& compiled) {
  std::vector<CompiledNetRow> rows;
  core::reserve_bounded(rows, compiled.source_trace.net_rows.size());
  for (const auto& net : compiled.source_trace.net_rows) {
    // An empty name becomes nullopt, so it cannot be taken for a resolved name. A present name is
    // passed as a view, so `compiled` must outlive the rows.
    rows.push_back({net.net_ref, net.terminal_refs,
                    net.name.empty() ? std::nullopt : std::optional<std::string_view>(net.name)});
  }
  return rows;
}

std::expected<void, RefactorError> check_source_coverage(const design::prepared_design::PreparedDesign& compiled) {
  if (compiled.source_trace.gap_texts.empty()) return {};
  return incomplete_coverage_error(compiled.source_trace.gap_texts,
                                   design::source::source_loss_warnings(compiled.compiled_design.diagnostics));
}

std::expected<void, RefactorError> qualify_compilation_for_refactor(const design::prepared_design::PreparedDesign& compiled) {
  if (auto covered = check_source_coverage(compiled); !covered) return covered;
  std::vector<std::string_view> codes;
  for (const design::DesignDiagnostic& d : compiled.compiled_design.diagnostics) {
    if (d.severity == design::DiagnosticSeverity::Error || d.code == "port_not_linked_to_sheet_symbol" ||
        d.code == "sheet_entry_not_linked_to_port") {
      codes.push_back(d.code);
    }
  }
  // std::unique drops only adjacent duplicates, hence the sort: codes b, a, b are listed as "a,
  // b". The message then does not depend on the order of the diagnostics.
  std::sort(codes.begin(), codes.end());
  codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
  const auto refuse = [](std::string_view listed) {
    std::string message(kNotQualifiedForRefactoring);
    // The message constant must keep its "{}": without it find returns npos and replace throws.
    message.replace(message.find("{}"), 2, listed);
    return std::unexpected(RefactorError::rejected(message));
  };
  if (!codes.empty()) {
    std::string listed;
    for (std::string_view code : codes) {
      if (!listed.empty()) listed += ", ";
      listed += code;
    }
    return refuse(listed);
  }
  auto summary = design::compiled_design::summarize_compiled_design_model(compiled.compiled_design);
  if (!summary) return std::unexpected(RefactorError::upstream(summary.error()));
  // Reached only with no code collected, so the summary's errors are refused with an empty list
  // after the colon.
  if (summary->has_errors) return refuse("");
  return {};
}

std::expected<void, RefactorError> verify_net_partitions_unchanged(const design::prepared_design::PreparedDesign& compiled,
                                                                   const NetPartitionMap& expected) {
  if (auto qualified = qualify_compilation_for_refactor(compiled); !qualified) return qualified;
  // Qualification has run by now, so a design with errors is refused by its codes and not as a
  // changed partition.
  const std::vector<CompiledNetRow> rows = compiled_net_rows(compiled);
  if (collect_net_partitions(rows) != expected) return std::unexpected(RefactorError::rejected(kPartitionsChanged));
  return {};
}

}  // namespace norvex::refactor
