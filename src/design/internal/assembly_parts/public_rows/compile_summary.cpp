/*
 * Gathers the counters of a compile into its statistics and, separately, joins its diagnostic
 * lists into one. The two builders share no state. Each does its checked sums first and builds its
 * result only once they have passed, so an overflow or an exceeded ceiling comes back as an error
 * and never as a partial result.
 */
#include "design/internal/assembly_parts/public_rows/compile_summary.hpp"

#include "core/checked_arithmetic.hpp"
#include "design/internal/budget.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::internal::assembly_parts::public_rows {

namespace {

constexpr std::string_view kSummaryPhase = "compiler_assembly";

// Codes 0 to 4 index the table, so 3 gives GLOBAL. Any other code, such as -1 or 5, reads as
// UNKNOWN and does not fail the compile. The test for a negative code must precede the cast, which
// would wrap it.
std::string mode_name(std::int64_t code) {
  static constexpr std::array<std::string_view, 5> kNames = {"AUTOMATIC", "FLAT", "HIERARCHICAL", "GLOBAL",
                                                             "STRICT_HIERARCHICAL"};
  return std::string(code >= 0 && code < 5 ? kNames[static_cast<std::size_t>(code)] : std::string_view("UNKNOWN"));
}

// The resource names the total in the error, so a caller can tell which sum overflowed.
DesignResult<std::uint64_t> sum(std::uint64_t a, std::uint64_t b, std::string_view resource) {
  std::uint64_t total = 0;
  if (core::add_wraps(a, b, &total)) return std::unexpected(arithmetic_overflow(kSummaryPhase, resource, kCheckedAdd));
  return total;
}

}  // namespace

DesignResult<compiled_design::CompileStatistics> build_compile_summary(std::optional<std::string> top_logical_id,
                                                                     std::optional<std::string> top_physical_id,
                                                                     std::int64_t hierarchy_mode_code,
                                                                     const CompileSummaryCounts& c) {
  // The totals are formed in a fixed order, so if several would overflow, the candidates are
  // reported before the matched and the unmatched.
  auto candidates = sum(c.scalar_candidates, c.aggregate_candidates, "inter_sheet_candidate_count");
  if (!candidates) return platform::forward_error(candidates);
  auto matched = sum(c.scalar_matched, c.aggregate_matched, "inter_sheet_matched_count");
  if (!matched) return platform::forward_error(matched);
  auto unmatched = sum(c.scalar_unmatched, c.aggregate_unmatched, "inter_sheet_unmatched_candidate_count");
  if (!unmatched) return platform::forward_error(unmatched);
  const auto& local = c.local_connectivity;
  compiled_design::CompileStatistics stats;
  stats.hierarchy_mode = mode_name(hierarchy_mode_code);
  stats.top_level_logical_document_id = std::move(top_logical_id);
  stats.top_level_physical_document_id = std::move(top_physical_id);
  // Filled by position: the order must follow the members of the statistics type, not the slots of
  // the array. The third member is a fixed 0 and takes no counter.
  stats.local_connectivity = {local[4], local[5], 0, local[0], local[8], local[7], local[9], local[3]};
  stats.inter_sheet_linking = {*candidates,         *matched,           *unmatched,
                               c.harness_candidates, c.harness_matched, c.harness_endpoint_only};
  // Reads the mode name back from the statistics, so hierarchy_mode must be set before this line.
  stats.net_flattening = {stats.hierarchy_mode,  c.physical_net_count, c.inter_sheet_link_count,
                          c.flattened_net_count, c.hierarchy_link_merges, c.port_merges,
                          c.harness_entry_merges, c.power_merges,      c.same_name_merges};
  stats.physical_sheet_symbol_count = c.physical_sheet_symbol_count;
  return stats;
}

DesignResult<std::vector<DesignDiagnostic>> build_compile_diagnostic_rows(
    std::initializer_list<const std::vector<DesignDiagnostic>*> lists, std::uint64_t diagnostics_limit,
    std::uint64_t bytes_limit) {
  std::uint64_t n = 0;
  for (const auto* list : lists) {
    auto total = sum(n, list->size(), "diagnostics");
    if (!total) return platform::forward_error(total);
    n = *total;
  }
  // A number equal to the ceiling passes. The count is tested before any bytes are added up, so it
  // is the error reported when both ceilings are exceeded.
  if (n > diagnostics_limit) return std::unexpected(limit_exceeded(kSummaryPhase, "diagnostics", n, diagnostics_limit));
  std::uint64_t bytes = 0;
  for (const auto* list : lists) {
    for (const DesignDiagnostic& diagnostic : *list) {
      auto total = add_diagnostic_bytes(bytes, diagnostic);
      if (!total) return platform::forward_error(total);
      bytes = *total;
    }
  }
  if (bytes > bytes_limit) return std::unexpected(limit_exceeded(kSummaryPhase, "diagnostic_bytes", bytes, bytes_limit));
  std::vector<DesignDiagnostic> rows;
  // Comes after both ceilings and before the reservation, so an empty result asks for no memory.
  if (n == 0) return rows;
  if (auto reserved = reserve_items(rows, std::max<std::uint64_t>(n, 4), kSummaryPhase, "compile_diagnostics", n);
      !reserved) {
    return platform::forward_error(reserved);
  }
  // The rows are copies, list after list in the order given, and the source lists stay unchanged.
  for (const auto* list : lists) rows.insert(rows.end(), list->begin(), list->end());
  return rows;
}

}  // namespace norvex::design::internal::assembly_parts::public_rows
