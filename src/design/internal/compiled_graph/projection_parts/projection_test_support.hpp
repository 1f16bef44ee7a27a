#pragma once

// Test helpers: a projection state for a hand-built compiled design, and the units and pages
// of a physical walk put straight into it.

#include <string>
#include <string_view>
#include <vector>

#include "design/internal/compiled_graph/projection_parts/projection_budget.hpp"
#include "design/internal/compiled_graph/projection_parts/projection_state.hpp"

namespace norvex::design::internal::compiled_graph::projection_parts::testing {

inline GraphProjectionState projection_state(const project::DesignLimits& limits = {},
                                             const compiled_design::CompiledDesign& design = {}) {
  auto state = GraphProjectionState::create(limits, core::parse_json_strict(R"({"project":"fixture"})").value(), 0, design);
  if (!state) throw std::runtime_error(state.error().structured());
  if (!charge_graph_strings(*state, kGraphHeaderStringBytes)) throw std::runtime_error("header charge");
  return std::move(*state);
}

// The graph's recount, which must equal the incremental accounting.
inline std::uint64_t recount(const GraphProjectionState& state) {
  return recount_graph_string_bytes(state.graph).value();
}

// A page occurrence `page` of unit occurrence `unit` for the occurrence key `key`, its
// document's pages listed in order. The rows are charged as the projection charges them.
inline void add_page(GraphProjectionState& state, const std::string& key, const std::string& unit,
                     const std::string& page, const std::string& document) {
  json_output::GraphUnitOccurrence u;
  u.id = unit;
  u.page_occurrence_refs = {page};
  json_output::GraphPageOccurrence p;
  p.id = page;
  p.unit_occurrence_ref = unit;
  std::uint64_t size = 0;
  (void)add_projection_size(size, u);
  (void)add_projection_size(size, p);
  (void)charge_graph_strings(state, size);
  state.graph.unit_occurrences.push_back(u);
  state.graph.page_occurrences.push_back(p);
  state.page_occurrence_key_index[key] = page;
  state.physical_page_occurrences[document].push_back(page);
}

}  // namespace norvex::design::internal::compiled_graph::projection_parts::testing
