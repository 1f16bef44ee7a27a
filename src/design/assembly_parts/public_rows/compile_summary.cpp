/*
 * Turns a compile's counts into its summary map, and joins several diagnostic lists into one
 * bounded list. The summary adds the scalar and aggregate link counts first, then builds the
 * nested JSON objects, then gathers them into the map. The diagnostics are counted, then measured,
 * and copied only once both limits hold. The two builders share no state, just the phase name and
 * the checked addition, and both settle their arithmetic before they build any output.
 */
#include "design/assembly_parts/public_rows/compile_summary.hpp"

#include "design/budget.hpp"
#include "platform/forward_error.hpp"

namespace norvex::design::assembly_parts::public_rows {

namespace {

constexpr std::string_view kSummaryPhase = "compiler_assembly";

// Maps a hierarchy mode code to its published name by position: 0 gives AUTOMATIC, 4 gives
// STRICT_HIERARCHICAL, and -1 or 5 gives UNKNOWN. The order of the names is therefore part of the
// contract with whoever supplies the code.
std::string mode_name(std::int64_t code) {
  static constexpr std::array<std::string_view, 5> kNames = {"AUTOMATIC", "FLAT", "HIERARCHICAL", "GLOBAL",
                                                             "STRICT_HIERARCHICAL"};
  // The range test must precede the cast, since a negative code would turn into a huge index. The
  // bound 5 has to follow the size of the name table.
  return std::string(code >= 0 && code < 5 ? kNames[static_cast<std::size_t>(code)] : std::string_view("UNKNOWN"));
}

core::JsonValue count(std::uint64_t value) { return core::JsonValue::unsigned_integer(value); }
core::JsonValue text(std::string_view value) { return core::JsonValue::string(std::string(value)); }

// Reports an overflow as an error naming the resource, where a plain unsigned addition would wrap
// to a small, plausible count.
DesignResult<std::uint64_t> sum(std::uint64_t a, std::uint64_t b, std::string_view resource) {
  std::uint64_t total = 0;
  if (__builtin_add_overflow(a, b, &total)) return std::unexpected(arithmetic_overflow(kSummaryPhase, resource, kCheckedAdd));
  return total;
}

}  // namespace

DesignResult<compiled_design::CompileSummaryMap> build_compile_summary(std::optional<std::string> top_logical_id,
                                                                      std::optional<std::string> top_physical_id,
                                                                      std::int64_t hierarchy_mode_code,
                                                                      const CompileSummaryCounts& c) {
  // Each published total is the sum of its own two counts, so 2 scalar and 3 aggregate candidates
  // give 5. The unmatched total is added up the same way, not derived as candidates minus matched.
  auto candidates = sum(c.scalar_candidates, c.aggregate_candidates, "inter_sheet_candidate_count");
  if (!candidates) return platform::forward_error(candidates);
  auto matched = sum(c.scalar_matched, c.aggregate_matched, "inter_sheet_matched_count");
  if (!matched) return platform::forward_error(matched);
  auto unmatched = sum(c.scalar_unmatched, c.aggregate_unmatched, "inter_sheet_unmatched_candidate_count");
  if (!unmatched) return platform::forward_error(unmatched);
  const std::string mode = mode_name(hierarchy_mode_code);
  // The slots are read by fixed position and not in order: 4, 5, 0, 8, 7, 9 and 3. Slots 1, 2 and
  // 6 are not published here. A change to the array's layout must be mirrored in these indexes, or
  // counts appear under the wrong names without any error.
  const auto& local = c.local_connectivity;
  core::JsonValue local_connectivity = core::JsonValue::object({
      {"harness_entry_candidate_count", count(local[4])},
      {"harness_entry_matched_count", count(local[5])},
      {"harness_entry_nearby_label_fallback_count", count(0)},
      {"effective_scope_bridge_document_count", count(local[0])},
      {"harness_wire_synthetic_net_count", count(local[8])},
      {"typed_harness_member_synthetic_net_count", count(local[7])},
      {"sheet_entry_wire_synthetic_net_count", count(local[9])},
      {"isolated_power_port_synthetic_net_count", count(local[3])},
  });
  // The harness counts stand beside the candidate totals and are not added into them. The mode and
  // policy texts are constants, whatever the compile did.
  core::JsonValue linking = core::JsonValue::object({
      {"candidate_count", count(*candidates)},
      {"matched_count", count(*matched)},
      {"unmatched_candidate_count", count(*unmatched)},
      {"harness_candidate_count", count(c.harness_candidates)},
      {"harness_matched_count", count(c.harness_matched)},
      {"harness_endpoint_only_count", count(c.harness_endpoint_only)},
      {"mode", text("physical_tree_bridge_candidates")},
      {"unmatched_candidate_policy", text("hierarchical_logical_interface_validation")},
  });
  // The mode text is the same string the top level publishes, so the two places cannot disagree.
  core::JsonValue flattening = core::JsonValue::object({
      {"mode", text("transitive_physical_net_closure")},
      {"hierarchy_mode", text(mode)},
      {"physical_net_count", count(c.physical_net_count)},
      {"inter_sheet_link_count", count(c.inter_sheet_link_count)},
      {"flattened_net_count", count(c.flattened_net_count)},
      {"hierarchy_link_merge_count", count(c.hierarchy_link_merges)},
      {"port_merge_count", count(c.port_merges)},
      {"harness_entry_merge_count", count(c.harness_entry_merges)},
      {"power_merge_count", count(c.power_merges)},
      {"same_name_merge_count", count(c.same_name_merges)},
  });
  core::JsonValue policy = core::JsonValue::object({
      {"unresolved_child_links", text("error")},
      {"physical_tree_phase", text("logical_hierarchy")},
  });
  // A missing id becomes a JSON null, so the member is present in the summary either way.
  const auto optional_text = [](std::optional<std::string> id) {
    return id ? core::JsonValue::string(std::move(*id)) : core::JsonValue();
  };
  // The entries need no particular order here, as the map lists them by name: `diagnostic_policy`
  // comes first although it is given last.
  return compiled_design::CompileSummaryMap::from_entries({
      {"generator", text("norvex_tembly")},
      {"implementation", text("norvex_skelder")},
      {"status", text("complete")},
      {"hierarchy_mode", text(mode)},
      {"top_level_logical_document_id", optional_text(std::move(top_logical_id))},
      {"top_level_physical_document_id", optional_text(std::move(top_physical_id))},
      {"local_connectivity", std::move(local_connectivity)},
      {"inter_sheet_linking", std::move(linking)},
      {"net_flattening", std::move(flattening)},
      {"physical_sheet_symbol_count", count(c.physical_sheet_symbol_count)},
      {"diagnostic_policy", std::move(policy)},
  });
}

// Joins the lists in the order given, keeping the order within each and any duplicates. The
// pointers are dereferenced unchecked, so a stage without diagnostics must pass an empty list and
// not null.
DesignResult<std::vector<DesignDiagnostic>> build_compile_diagnostic_rows(
    std::initializer_list<const std::vector<DesignDiagnostic>*> lists, std::uint64_t diagnostics_limit,
    std::uint64_t bytes_limit) {
  std::uint64_t n = 0;
  for (const auto* list : lists) {
    auto total = sum(n, list->size(), "diagnostics");
    if (!total) return platform::forward_error(total);
    n = *total;
  }
  // The count is tested before any diagnostic is measured, so when both limits are exceeded the
  // error names the count. A count equal to the limit passes.
  if (n > diagnostics_limit) return std::unexpected(limit_exceeded(kSummaryPhase, "diagnostics", n, diagnostics_limit));
  // The bytes of all diagnostics are summed before the limit is applied, so a refusal reports the
  // full size and not the point where the limit was crossed.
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
  // With nothing to join, no storage is requested.
  if (n == 0) return rows;
  // Asks for room for at least four rows, so two diagnostics still reserve four. Reserving up
  // front turns a failed request into a design error and keeps the inserts below from regrowing
  // the list.
  if (auto reserved = reserve_items(rows, std::max<std::uint64_t>(n, 4), kSummaryPhase, "compile_diagnostics", n);
      !reserved) {
    return platform::forward_error(reserved);
  }
  for (const auto* list : lists) rows.insert(rows.end(), list->begin(), list->end());
  return rows;
}

}  // namespace norvex::design::assembly_parts::public_rows
