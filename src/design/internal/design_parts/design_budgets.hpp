#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "design/errors.hpp"
#include "design/model.hpp"
#include "design/internal/design_parts/design_b0.hpp"
#include "design/budgets.hpp"
#include "design/project_file.hpp"
#include "core/seeded_hash.hpp"

namespace norvex::design::internal::design_parts {

// The accounting of the design b0 document. Before anything large is built, the two quantities
// that grow fastest, the cross references the document writes and the bytes it retains, are
// estimated from the compiled design, the graph and the project and held to their ceilings;
// what remains of both is the budget of the schematic hierarchy. A finished record is checked
// for its row counts, its nesting allowance and its measured size.

// A key to the set of distinct texts added for it.
using ReferenceMap = std::unordered_map<std::string, std::unordered_set<std::string, core::StringHash, std::equal_to<>>,
                                        core::StringHash, std::equal_to<>>;
// Adds a trimmed value to the key's set; an empty key or a blank value adds nothing.
DesignResult<void> add_keyed_reference(ReferenceMap& map, std::string_view key, std::string_view value);

DesignResult<std::uint64_t> count_project_string_bytes(const project::PrjPcbProject& project,
                                                       const std::optional<std::string>& source_identity);
DesignResult<std::uint64_t> count_flat_net_cross_references(std::span<const compiled_design::CompiledNetRow> nets);
DesignResult<std::uint64_t> count_graph_cross_references(const compiled_graph::CompiledSchematicGraph& graph);

// The references and bytes of the lookup indexes and of the component nets of repeated
// sheets, both from one walk of the nets and the graph.
struct IndexReferences {
  std::uint64_t cross_references = 0;
  std::uint64_t retained_bytes = 0;
};
DesignResult<IndexReferences> count_index_references(const compiled_design::CompiledDesign& design,
                                                     const compiled_graph::CompiledSchematicGraph& graph,
                                                     bool include_indexes);
DesignResult<std::uint64_t> count_component_sheet_name_bytes(const compiled_design::CompiledDesign& design);
DesignResult<std::uint64_t> count_diagnostic_retained_bytes(const compiled_design::CompiledDesign& design);

// True when two physical documents share one logical document id.
DesignResult<bool> has_repeated_physical_instances(std::span<const compiled_design::CompiledPhysicalDocumentRow> documents);

// What the design-wide budgets read.
struct DesignBudgetInputs {
  const project::PrjPcbProject* project = nullptr;
  const compiled_design::CompiledDesign* design = nullptr;
  const compiled_graph::CompiledSchematicGraph* graph = nullptr;
  std::uint64_t page_metadata_rows = 0;
  std::uint64_t loader_generated_string_bytes = 0;
  std::uint64_t compiled_design_bytes = 0;  // C
  std::uint64_t projected_row_bytes = 0;    // B
  std::uint64_t graph_pair_bytes = 0;       // M
  bool include_indexes = false;
  bool include_compile_details = false;
};
struct DesignBudgetRemainder {
  std::uint64_t cross_references = 0;
  std::uint64_t string_bytes = 0;
};
// The design cross references and retained bytes against total_cross_references and
// total_generated_string_bytes (each may equal its ceiling), and what remains of both.
DesignResult<DesignBudgetRemainder> check_design_b0_budgets(const DesignBudgetInputs& inputs,
                                                            const project::DesignLimits& limits);

// The graph's collections against their ceilings, then the length of the graph pair.
DesignResult<std::uint64_t> count_design_b0_graph_rows(const compiled_graph::CompiledSchematicGraph& graph,
                                                       std::span<const PhysicalPageMetadata> rows,
                                                       const project::DesignLimits& limits);
// A finished record: its rows, its nets' terminals, endpoints and references, its diagnostics,
// its graph, the nesting it needs and its measured size.
DesignResult<void> count_design_b0_rows(const DesignB0& record, const project::DesignLimits& limits);

}  // namespace norvex::design::internal::design_parts
