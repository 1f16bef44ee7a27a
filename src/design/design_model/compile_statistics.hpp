#pragma once

// How a compile went, as the compiled design model writes it under "compile": the generator and
// implementation, the hierarchy mode, the top-level documents, and the counters of the local
// connectivity, the inter-sheet linking and the net flattening with the policies they ran under.
// The record stands in name order; each of its groups in its own order.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "core/json_rows/row_fields.hpp"

namespace norvex::design::compiled_design {

struct LocalConnectivityStatistics {
  std::uint64_t harness_entry_candidate_count = 0;
  std::uint64_t harness_entry_matched_count = 0;
  // No harness entry is named by a nearby label: always 0.
  std::uint64_t harness_entry_nearby_label_fallback_count = 0;
  std::uint64_t effective_scope_bridge_document_count = 0;
  std::uint64_t harness_wire_synthetic_net_count = 0;
  std::uint64_t typed_harness_member_synthetic_net_count = 0;
  std::uint64_t sheet_entry_wire_synthetic_net_count = 0;
  std::uint64_t isolated_power_port_synthetic_net_count = 0;
  bool operator==(const LocalConnectivityStatistics&) const = default;
};

constexpr auto describe(core::json_rows::RowOf<LocalConnectivityStatistics>) {
  using R = LocalConnectivityStatistics;
  using namespace core::json_rows;
  return row_fields("LocalConnectivityStatistics", field("harness_entry_candidate_count", &R::harness_entry_candidate_count),
                    field("harness_entry_matched_count", &R::harness_entry_matched_count),
                    field("harness_entry_nearby_label_fallback_count", &R::harness_entry_nearby_label_fallback_count),
                    field("effective_scope_bridge_document_count", &R::effective_scope_bridge_document_count),
                    field("harness_wire_synthetic_net_count", &R::harness_wire_synthetic_net_count),
                    field("typed_harness_member_synthetic_net_count", &R::typed_harness_member_synthetic_net_count),
                    field("sheet_entry_wire_synthetic_net_count", &R::sheet_entry_wire_synthetic_net_count),
                    field("isolated_power_port_synthetic_net_count", &R::isolated_power_port_synthetic_net_count));
}

struct InterSheetLinkingStatistics {
  std::uint64_t candidate_count = 0;
  std::uint64_t matched_count = 0;
  std::uint64_t unmatched_candidate_count = 0;
  std::uint64_t harness_candidate_count = 0;
  std::uint64_t harness_matched_count = 0;
  std::uint64_t harness_endpoint_only_count = 0;
  bool operator==(const InterSheetLinkingStatistics&) const = default;
};

constexpr auto describe(core::json_rows::RowOf<InterSheetLinkingStatistics>) {
  using R = InterSheetLinkingStatistics;
  using namespace core::json_rows;
  return row_fields("InterSheetLinkingStatistics", field("candidate_count", &R::candidate_count),
                    field("matched_count", &R::matched_count),
                    field("unmatched_candidate_count", &R::unmatched_candidate_count),
                    field("harness_candidate_count", &R::harness_candidate_count),
                    field("harness_matched_count", &R::harness_matched_count),
                    field("harness_endpoint_only_count", &R::harness_endpoint_only_count),
                    constant("mode", "physical_tree_bridge_candidates"),
                    constant("unmatched_candidate_policy", "hierarchical_logical_interface_validation"));
}

struct NetFlatteningStatistics {
  std::string hierarchy_mode;
  std::uint64_t physical_net_count = 0;
  std::uint64_t inter_sheet_link_count = 0;
  std::uint64_t flattened_net_count = 0;
  std::uint64_t hierarchy_link_merge_count = 0;
  std::uint64_t port_merge_count = 0;
  std::uint64_t harness_entry_merge_count = 0;
  std::uint64_t power_merge_count = 0;
  std::uint64_t same_name_merge_count = 0;
  bool operator==(const NetFlatteningStatistics&) const = default;
};

constexpr auto describe(core::json_rows::RowOf<NetFlatteningStatistics>) {
  using R = NetFlatteningStatistics;
  using namespace core::json_rows;
  return row_fields("NetFlatteningStatistics", constant("mode", "transitive_physical_net_closure"),
                    field("hierarchy_mode", &R::hierarchy_mode), field("physical_net_count", &R::physical_net_count),
                    field("inter_sheet_link_count", &R::inter_sheet_link_count),
                    field("flattened_net_count", &R::flattened_net_count),
                    field("hierarchy_link_merge_count", &R::hierarchy_link_merge_count),
                    field("port_merge_count", &R::port_merge_count),
                    field("harness_entry_merge_count", &R::harness_entry_merge_count),
                    field("power_merge_count", &R::power_merge_count),
                    field("same_name_merge_count", &R::same_name_merge_count));
}

// The policies every compile runs under.
struct CompileDiagnosticPolicy {
  bool operator==(const CompileDiagnosticPolicy&) const = default;
};

constexpr auto describe(core::json_rows::RowOf<CompileDiagnosticPolicy>) {
  using namespace core::json_rows;
  return row_fields("CompileDiagnosticPolicy", constant("unresolved_child_links", "error"),
                    constant("physical_tree_phase", "logical_hierarchy"));
}

struct CompileStatistics {
  std::string hierarchy_mode;
  std::optional<std::string> top_level_logical_document_id;
  std::optional<std::string> top_level_physical_document_id;
  LocalConnectivityStatistics local_connectivity;
  InterSheetLinkingStatistics inter_sheet_linking;
  NetFlatteningStatistics net_flattening;
  std::uint64_t physical_sheet_symbol_count = 0;
  CompileDiagnosticPolicy diagnostic_policy;
  bool operator==(const CompileStatistics&) const = default;
};

constexpr auto describe(core::json_rows::RowOf<CompileStatistics>) {
  using R = CompileStatistics;
  using namespace core::json_rows;
  return row_fields("CompileStatistics", constant("generator", "norvex_tembly"),
                    constant("implementation", "norvex_skelder"), constant("status", "complete"),
                    field("hierarchy_mode", &R::hierarchy_mode),
                    nullable("top_level_logical_document_id", &R::top_level_logical_document_id),
                    nullable("top_level_physical_document_id", &R::top_level_physical_document_id),
                    field("local_connectivity", &R::local_connectivity),
                    field("inter_sheet_linking", &R::inter_sheet_linking), field("net_flattening", &R::net_flattening),
                    field("physical_sheet_symbol_count", &R::physical_sheet_symbol_count),
                    field("diagnostic_policy", &R::diagnostic_policy));
}

// A design no compile finished records no statistics: an empty object.
struct NoCompileStatistics {
  bool operator==(const NoCompileStatistics&) const = default;
};

constexpr auto describe(core::json_rows::RowOf<NoCompileStatistics>) {
  return core::json_rows::row_fields("NoCompileStatistics");
}

using RecordedCompileStatistics = std::variant<NoCompileStatistics, core::json_rows::InNameOrder<CompileStatistics>>;

// The statistics a finished compile recorded, or null.
inline const CompileStatistics* recorded_statistics(const RecordedCompileStatistics& recorded) {
  const auto* held = std::get_if<core::json_rows::InNameOrder<CompileStatistics>>(&recorded);
  return held ? &held->row : nullptr;
}

}  // namespace norvex::design::compiled_design
