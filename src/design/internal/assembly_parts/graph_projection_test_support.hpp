#pragma once

// Test helpers: the compiled design and component bodies the graph projection reads, made from
// what the sequencer's stages have built so far (its logical and physical documents, its placed
// sheet symbols, its component parts and its physical-local nets as public rows), for the steps
// of a compile that do not run yet.

#include <cstdint>
#include <vector>

#include "design/internal/assembly_parts/compile_state.hpp"
#include "design/internal/assembly_parts/public_assembly.hpp"
#include "design/internal/assembly_parts/public_physical_rows.hpp"
#include "design/internal/assembly_parts/public_rows/public_net_rows.hpp"
#include "design/internal/compiled_graph/projection/projection_context.hpp"
#include "design/model.hpp"

namespace norvex::design::internal::assembly_parts {

inline compiled_design::CompiledDesign projection_design_of(const CompileState& state) {
  compiled_design::CompiledDesign d;
  for (const auto& document : state.extraction.logical_hierarchy.documents) {
    d.logical_documents.push_back({.id = document.logical_document_id,
                                   .source_path = document.source_path,
                                   .file_name = document.file_name,
                                   .ordinal = static_cast<std::int64_t>(document.ordinal)});
  }
  StringBudget budget;
  d.physical_documents = build_public_physical_documents(state.extraction.physical_hierarchy, budget).value();
  d.physical_sheet_symbols =
      build_public_physical_sheet_symbols(state.extraction.physical_hierarchy.rows.sheet_symbols, budget).value();
  for (const auto& part : state.extraction.component_paths.collapsed_component_rows) {
    compiled_design::CompiledComponentRow r;
    r.id = part.component_id;
    r.logical_document_id = part.logical_document_id;
    r.physical_document_id = part.physical_document_id;
    r.source_object_id = part.unique_id;
    r.logical_designator = part.source_designator;
    r.physical_designator = r.display_designator = part.designator;
    r.current_part_id = part.current_part_id;
    d.components.push_back(std::move(r));
  }
  public_rows::AssemblyBudget net_budget;
  compiled_design::SharedTextTable net_texts;
  for (const compiled_net::CompiledNet& net : state.physical_local_nets) {
    d.nets.push_back(public_rows::build_public_net_row(net, d.components, {}, net_budget, net_texts).value());
  }
  return d;
}

// Each placed part of a component is one body.
inline std::vector<compiled_graph::projection::ComponentBody> projection_bodies_of(const CompileState& state) {
  std::vector<compiled_graph::projection::ComponentBody> bodies;
  for (const auto& row : state.extraction.component_paths.component_occurrence_rows) {
    bodies.push_back({row.component_id, row.logical_document_id, row.physical_document_id, row.unique_id,
                      row.source_designator, row.designator, row.designator, row.current_part_id, 0});
  }
  return bodies;
}

}  // namespace norvex::design::internal::assembly_parts
