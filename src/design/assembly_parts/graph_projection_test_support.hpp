/*
 * Copies the rows of a CompileState into two separate values, a compiled design and a list of
 * component bodies, without changing the state. The design is filled from documents to nets, as
 * the net rows are built against the components already in it. Components come from the collapsed
 * rows and bodies from the occurrence rows of the same component paths, so a caller should make
 * both from one state to keep their ids in step. The functions are inline so that several test
 * sources can include them.
 */
#pragma once

// Test helpers: the compiled design and component bodies the graph projection reads, made from
// what the sequencer's stages have built so far (its logical and physical documents, its placed
// sheet symbols, its component parts and its physical-local nets as public rows), for the steps
// of a compile that do not run yet.

#include <cstdint>
#include <vector>

#include "design/assembly_parts/compile_state.hpp"
#include "design/assembly_parts/public_physical_rows.hpp"
#include "design/assembly_parts/public_rows/public_net_rows.hpp"
#include "design/compiled_design/compiled_design.hpp"
#include "design/compiled_graph/projection/projection_context.hpp"

namespace norvex::design::assembly_parts {

// Returns a design that holds only what the state can supply; a field or list not assigned here
// stays at its default, so a test should not expect more of it.
inline compiled_design::CompiledDesign projection_design_of(const CompileState& state) {
  compiled_design::CompiledDesign d;
  for (const auto& document : state.extraction.logical_hierarchy.documents) {
    // The designated names must keep the declaration order of the row, and the explicit cast is
    // needed because braces refuse to narrow an unsigned ordinal.
    d.logical_documents.push_back({.id = document.logical_document_id,
                                   .source_path = document.source_path,
                                   .file_name = document.file_name,
                                   .ordinal = static_cast<std::int64_t>(document.ordinal)});
  }
  // The document and sheet-symbol builders are given the same budget object, one after the other.
  StringBudget budget;
  const auto documents = build_public_physical_documents(state.extraction.physical_hierarchy, budget).value();
  for (const auto& row : documents) {
    compiled_design::CompiledPhysicalDocumentRow r;
    r.id = row.id;
    r.logical_document_id = row.logical_document_id;
    r.source_path = row.source_path;
    r.file_name = row.file_name;
    r.ordinal = row.ordinal;
    r.physical_instance_path = row.physical_instance_path;
    r.physical_instance_unique_id = row.physical_instance_unique_id;
    r.channel_index = row.channel_index;
    r.channel_prefix = row.channel_prefix;
    r.channel_alpha = row.channel_alpha;
    r.room_name = row.room_name;
    r.parent_id = row.parent_id;
    r.parent_sheet_symbol_id = row.parent_sheet_symbol_id;
    r.child_ids = row.child_ids;
    r.component_ids = row.component_ids;
    r.sheet_number = row.sheet_number;
    r.document_number = row.document_number;
    r.physical_room_name = row.physical_room_name;
    d.physical_documents.push_back(std::move(r));
  }
  // Only the sheet-symbol rows are passed here, whereas the document builder above takes the whole
  // physical hierarchy.
  const auto symbols =
      build_public_physical_sheet_symbols(state.extraction.physical_hierarchy.rows.sheet_symbols, budget).value();
  for (const auto& row : symbols) {
    compiled_design::CompiledPhysicalSheetSymbolRow r;
    r.id = row.id;
    r.logical_sheet_symbol_id = row.logical_sheet_symbol_id;
    r.owner_logical_document_id = row.owner_logical_document_id;
    r.owner_physical_document_id = row.owner_physical_document_id;
    r.source_object_id = row.source_object_id;
    r.logical_designator = row.logical_designator;
    r.physical_designator = row.physical_designator;
    r.sheet_symbol_file_name = row.sheet_symbol_file_name;
    r.child_logical_document_id = row.child_logical_document_id;
    r.child_source_path = row.child_source_path;
    r.child_physical_document_id = row.child_physical_document_id;
    r.child_physical_instance_path = row.child_physical_instance_path;
    r.child_physical_instance_unique_id = row.child_physical_instance_unique_id;
    r.child_channel_index = row.child_channel_index;
    r.entry_count = row.entry_count;
    d.physical_sheet_symbols.push_back(std::move(r));
  }
  for (const auto& part : state.extraction.component_paths.collapsed_component_rows) {
    compiled_design::CompiledComponentRow r;
    r.id = part.component_id;
    r.logical_document_id = part.logical_document_id;
    r.physical_document_id = part.physical_document_id;
    // The source object id of a component is its unique id, which projection_bodies_of also passes
    // for each body, so the two lists can be matched on it.
    r.source_object_id = part.unique_id;
    r.logical_designator = part.source_designator;
    // Physical and display designator are the same text here; a test that needs them to differ
    // must change the returned row.
    r.physical_designator = r.display_designator = part.designator;
    r.current_part_id = part.current_part_id;
    d.components.push_back(std::move(r));
  }
  // The nets come last because build_public_net_row takes d.components, which must be complete by
  // then. One budget object is passed along for all the nets.
  public_rows::AssemblyBudget net_budget;
  for (const compiled_net::CompiledNet& net : state.physical_local_nets) {
    d.nets.push_back(public_rows::build_public_net_row(net, d.components, {}, net_budget).value());
  }
  return d;
}

// Each placed part of a component is one body.
inline std::vector<compiled_graph::projection::ComponentBody> projection_bodies_of(const CompileState& state) {
  std::vector<compiled_graph::projection::ComponentBody> bodies;
  for (const auto& row : state.extraction.component_paths.component_occurrence_rows) {
    // The initializer is positional: a field added to or moved within ComponentBody must be
    // matched here, or a text may land in a neighbouring field of the same type without an error.
    bodies.push_back({row.component_id, row.logical_document_id, row.physical_document_id, row.unique_id,
                      row.source_designator, row.designator, row.designator, row.current_part_id, 0});
  }
  return bodies;
}

}  // namespace norvex::design::assembly_parts
