#pragma once

// What a compile hands to the compiler, apart from the state its steps pass on, so that the
// compiler's users see only the products.

#include <cstdint>
#include <vector>

#include "design/internal/assembly_parts/component_pairing.hpp"
#include "design/internal/assembly_parts/evidence/prepared_source_evidence.hpp"
#include "design/internal/compiled_graph/projection/projection_context.hpp"
#include "design/internal/components_parts/physical_interfaces.hpp"
#include "design/json_rows.hpp"
#include "design/model.hpp"

namespace norvex::design::internal::assembly_parts {

// What a complete run hands back to the compiler, to be checked and published.
struct StageResult {
  compiled_design::CompiledDesign compiled_design;
  compiled_graph::CompiledSchematicGraph schematic_graph;
  std::vector<json_output::PhysicalPageMetadata> physical_page_metadata;
  std::vector<compiled_graph::projection::RealizedPageContext> realized_page_contexts;
  std::vector<components_parts::PhysicalComponentInterfaceRecord> physical_component_interfaces;
  evidence::PreparedSourceEvidence prepared_source_evidence;
  // The components a multi-board system may pair; no step of the compile builds such rows, so
  // the list a compile hands over is empty.
  std::vector<ComponentPairingRow> component_pairings;
  std::uint64_t stage_generated_string_bytes = 0;
};

}  // namespace norvex::design::internal::assembly_parts
