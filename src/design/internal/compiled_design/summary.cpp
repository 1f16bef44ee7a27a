/*
 * Reduces a compiled design to counts, two severity flags and a list of finding lines. Both public
 * functions go through the diagnostics with for_each_compiled_design_diagnostic, whose callback
 * answers whether to go on. The number of flattened nets comes from the compile's statistics where
 * they can be used, and otherwise from the nets themselves.
 */
#include "design/model.hpp"

#include <limits>

#include "design/internal/compiled_design/compiled_design_limits.hpp"
#include "design/products.hpp"

namespace norvex::design::internal::compiled_design {

namespace {

// The count the flattening recorded, when it fits a signed 64-bit value.
std::optional<std::int64_t> recorded_flattened_net_count(const CompiledDesign& design) {
  const CompileStatistics* stats = recorded_statistics(design.compile);
  if (stats == nullptr) return std::nullopt;
  const std::uint64_t count = stats->net_flattening.flattened_net_count;
  // Tested before the cast, which would turn a larger count negative; the caller then counts the
  // nets instead.
  if (count > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
  return static_cast<std::int64_t>(count);
}

}  // namespace

DesignResult<CompiledDesignSummary> summarize_compiled_design_model(const CompiledDesign& design) {
  const std::uint64_t diagnostics = count_compiled_design_diagnostics(design);
  // Refused with an error, as there is no second source to count from.
  if (diagnostics > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return std::unexpected(arithmetic_overflow("compiled_design_model", "diagnostics", "usize_to_i64"));
  }
  CompiledDesignSummary summary;
  summary.logical_document_count = static_cast<std::int64_t>(design.logical_documents.size());
  summary.physical_document_count = static_cast<std::int64_t>(design.physical_documents.size());
  summary.sheet_symbol_count = static_cast<std::int64_t>(design.sheet_symbols.size());
  summary.physical_sheet_symbol_count = static_cast<std::int64_t>(design.physical_sheet_symbols.size());
  summary.component_count = static_cast<std::int64_t>(design.components.size());
  summary.net_count = static_cast<std::int64_t>(design.nets.size());
  // Tests for presence, not for a value above zero: a recorded 0 stands and the nets aren't
  // scanned.
  if (const auto recorded = recorded_flattened_net_count(design)) {
    summary.flattened_net_count = *recorded;
  } else {
    for (const CompiledNetRow& net : design.nets) {
      if (net.scope == "compiled_flat") ++summary.flattened_net_count;
    }
  }
  summary.diagnostic_count = static_cast<std::int64_t>(diagnostics);
  for_each_compiled_design_diagnostic(design, [&](const DesignDiagnostic& d) {
    summary.has_errors = summary.has_errors || d.severity == DiagnosticSeverity::Error;
    summary.has_warnings = summary.has_warnings || d.severity == DiagnosticSeverity::Warning;
    // Once both flags are set no further diagnostic can change them, so the walk ends early;
    // diagnostic_count was therefore taken from the full count above.
    return !(summary.has_errors && summary.has_warnings);
  });
  return summary;
}

std::vector<source::FindingLine> compiled_design_findings(const CompiledDesign& design, std::string_view entry,
                                                  source::FindingLines::Told told) {
  source::FindingLines lines(told);
  for_each_compiled_design_diagnostic(design, [&](const DesignDiagnostic& d) {
    lines.add(d.severity, d.code, d.source_id, d.message, entry);
    // Goes on to the end, since each diagnostic is handed to lines.
    return true;
  });
  return std::move(lines).take();
}

}  // namespace norvex::design::internal::compiled_design
