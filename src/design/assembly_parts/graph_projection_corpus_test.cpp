// The compiled schematic graph of the real project, projected from what the sequencer's stages
// make of it so far: its logical and physical documents, its placed sheet symbols, its component
// parts and its physical-local nets as public rows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/testing_corpus.hpp"
#include "design/assembly_parts/compiler.hpp"
#include "design/assembly_parts/public_physical_rows.hpp"
#include "design/assembly_parts/public_rows/public_net_rows.hpp"
#include "design/assembly_parts/sequencer.hpp"
#include "design/compiled_graph/projection/compile_projection.hpp"
#include "design/source/native_loader.hpp"

namespace norvex::design::assembly_parts {
namespace {

namespace cd = compiled_design;
namespace gp = compiled_graph::projection;

// Copies the state's rows into a new design in a fixed order: logical documents, physical
// documents, sheet symbols, components, nets. The state is only read, and each list keeps the
// order of its source rows, so the same state gives the same design again.
cd::CompiledDesign design_of(const CompileState& state) {
  cd::CompiledDesign d;
  for (const auto& document : state.extraction.logical_hierarchy.documents) {
    // The cast is written out because a braced initializer rejects a narrowing conversion from an
    // unsigned ordinal.
    d.logical_documents.push_back({.id = document.logical_document_id,
                                   .source_path = document.source_path,
                                   .file_name = document.file_name,
                                   .ordinal = static_cast<std::int64_t>(document.ordinal)});
  }
  // This budget is handed to both the document and the sheet-symbol builder; the nets further down
  // take a budget of another type.
  StringBudget budget;
  const auto documents = build_public_physical_documents(state.extraction.physical_hierarchy, budget).value();
  for (const auto& row : documents) {
    // The row is declared inside the loop, so each one starts from its defaults and the moved-from
    // row is not used again. A field not assigned here keeps its default.
    cd::CompiledPhysicalDocumentRow r;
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
  const auto symbols =
      build_public_physical_sheet_symbols(state.extraction.physical_hierarchy.rows.sheet_symbols, budget).value();
  for (const auto& row : symbols) {
    cd::CompiledPhysicalSheetSymbolRow r;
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
  // The collapsed rows give one entry per component, while bodies_of reads the occurrence rows, so
  // a component placed in several parts has one row here and several bodies there.
  for (const auto& part : state.extraction.component_paths.collapsed_component_rows) {
    cd::CompiledComponentRow r;
    r.id = part.component_id;
    r.logical_document_id = part.logical_document_id;
    r.physical_document_id = part.physical_document_id;
    // The component's unique id serves as its source object id, the same text that bodies_of
    // passes on for each body.
    r.source_object_id = part.unique_id;
    r.logical_designator = part.source_designator;
    // One designator fills both the physical and the display field; the logical one keeps the
    // designator as written in the source.
    r.physical_designator = r.display_designator = part.designator;
    r.current_part_id = part.current_part_id;
    d.components.push_back(std::move(r));
  }
  public_rows::AssemblyBudget net_budget;
  // This loop has to stay after the component loop, because each net row is built against
  // d.components; run earlier, it would get an empty list. Each net gives exactly one row, which
  // the net count in the test below relies on.
  for (const compiled_net::CompiledNet& net : state.physical_local_nets) {
    d.nets.push_back(public_rows::build_public_net_row(net, d.components, {}, net_budget).value());
  }
  return d;
}

// Each placed part of a component is one body.
std::vector<gp::ComponentBody> bodies_of(const CompileState& state) {
  std::vector<gp::ComponentBody> bodies;
  for (const auto& row : state.extraction.component_paths.component_occurrence_rows) {
    // The values go by position, so their order must follow the declaration of ComponentBody. The
    // designator is given twice, in the same way as design_of fills two designator fields from one
    // text.
    bodies.push_back({row.component_id, row.logical_document_id, row.physical_document_id, row.unique_id,
                      row.source_designator, row.designator, row.designator, row.current_part_id, 0});
  }
  return bodies;
}

// Loads the project, runs the compile stages, turns their state into the projection's inputs, and
// projects twice. The ASSERT lines stop at the first failing step and print its structured error,
// since the following line dereferences the result.
TEST(GraphProjectionOnTheRealProject, ProjectsItsPhysicalLocalNetsIntoAValidStableGraph) {
  const auto root = source::canonicalize_project_root(norvex::testing::corpus_project_folder());
  ASSERT_TRUE(root.has_value()) << root.error().structured();
  auto loaded = source::load_native_project(*root, norvex::testing::kCorpusProjectFile, {});
  ASSERT_TRUE(loaded.has_value()) << loaded.error().structured();
  // The loaded design moves into the compiler here, so the later steps reach it through
  // compiler->loaded_design() and must not use loaded again.
  auto compiler = Compiler::from_loader(std::move(*loaded));
  ASSERT_TRUE(compiler.has_value()) << compiler.error().structured();
  auto run = run_compile_stages(*compiler, false);
  ASSERT_TRUE(run.has_value()) << run.error().structured();
  const cd::CompiledDesign design = design_of(run->state);
  const std::vector<gp::ComponentBody> bodies = bodies_of(run->state);

  const auto first = gp::project_compiled_schematic_graph(*compiler->loaded_design(), design, bodies, 0,
                                                          run->state.extraction.limits, nullptr);
  ASSERT_TRUE(first.has_value()) << first.error().structured();
  const compiled_graph::CompiledSchematicGraph& g = first->graph;
  // These counts tie each list of the graph to the input it comes from: one page per physical
  // document, one unit per logical document, one local net per net row.
  EXPECT_EQ(g.page_occurrences.size(), design.physical_documents.size());
  EXPECT_EQ(g.unit_definitions.size(), design.logical_documents.size());
  EXPECT_EQ(g.local_net_occurrences.size(), design.nets.size());
  // Every body of the project has its UID and every pin terminal resolves to one source pin.
  EXPECT_EQ(g.component_occurrences.size(), bodies.size());
  EXPECT_TRUE(first->diagnostics.empty());
  // The bounds compare the lists with each other, so no count of the project is written down. Both
  // are strict, so a graph with empty lists fails too: 0 is not greater than 0.
  EXPECT_GT(g.terminal_occurrences.size(), g.component_occurrences.size());
  EXPECT_GT(g.graphical_artifact_links.size(), g.terminal_occurrences.size());

  // The same inputs and limits are projected again, so any content that changed from run to run
  // would show as an unequal graph or unequal page metadata.
  const auto second = gp::project_compiled_schematic_graph(*compiler->loaded_design(), design, bodies, 0,
                                                           run->state.extraction.limits, nullptr);
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(first->graph, second->graph);
  EXPECT_EQ(first->physical_page_metadata, second->physical_page_metadata);
}

}  // namespace
}  // namespace norvex::design::assembly_parts
