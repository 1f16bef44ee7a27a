#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/testing_corpus.hpp"
#include "design/internal/assembly_parts/compiler.hpp"
#include "design/internal/assembly_parts/corpus_compiler_test_support.hpp"
#include "design/internal/assembly_parts/sequencer.hpp"
#include "design/internal/source/native_loader.hpp"

namespace norvex::design::internal::assembly_parts {
namespace {

// The real project runs through the sequencer as far as its stages are available: its
// hierarchy, local nets and components are extracted, the prepared evidence and the options
// made, its logical nets compiled in each of their physical documents, joined across sheets,
// flattened and published.
// A run that keeps only its result lets go of each row once no later step reads it; what it
// hands over is what a run that keeps every row hands over. The compiler's own run hands over
// the same but for the physical component interfaces, which it checks and charges and keeps none
// of.
TEST(CompileStagesOnTheRealProject, ACompileKeepingOnlyItsResultHandsOverWhatAFullRunDoes) {
  auto compiler = corpus_compiler();
  ASSERT_TRUE(compiler.has_value()) << compiler.error().structured();
  auto run = run_compile_stages(*compiler, false);
  ASSERT_TRUE(run.has_value()) << run.error().structured();
  auto result = run_all_compile_stages(*compiler, false);
  ASSERT_TRUE(result.has_value()) << result.error().structured();
  auto own = run_compile_stages_for_compiler(*compiler, false);
  ASSERT_TRUE(own.has_value()) << own.error().structured();
  for (const StageResult* kept : {&*result, &*own}) {
    EXPECT_TRUE(kept->compiled_design == run->result.compiled_design);
    EXPECT_TRUE(kept->schematic_graph == run->result.schematic_graph);
    EXPECT_EQ(kept->physical_page_metadata, run->result.physical_page_metadata);
    EXPECT_EQ(kept->realized_page_contexts, run->result.realized_page_contexts);
    EXPECT_EQ(kept->prepared_source_evidence.parent_interface_rows.size(),
              run->result.prepared_source_evidence.parent_interface_rows.size());
    EXPECT_TRUE(kept->prepared_source_evidence.parent_interface_rows ==
                run->result.prepared_source_evidence.parent_interface_rows);
    EXPECT_EQ(kept->stage_generated_string_bytes, run->result.stage_generated_string_bytes);
    EXPECT_FALSE(kept->compiled_design.nets.empty());
  }
  ASSERT_EQ(result->physical_component_interfaces.size(), run->result.physical_component_interfaces.size());
  for (std::size_t i = 0; i < result->physical_component_interfaces.size(); ++i) {
    EXPECT_EQ(result->physical_component_interfaces[i].interface_pins,
              run->result.physical_component_interfaces[i].interface_pins);
  }
  EXPECT_FALSE(result->physical_component_interfaces.empty());
  EXPECT_TRUE(own->physical_component_interfaces.empty());
}

// A compile bound for the native compilation alone hands over what the compiler's own run does,
// but that the logical local nets hold no terminal, endpoint or item id: every other net, the
// graph (which the cut runs before) and the evidence are the same.
TEST(CompileStagesOnTheRealProject, ACompileForTheNativeCompilationCutsOnlyTheLogicalLocalNets) {
  auto compiler = corpus_compiler();
  ASSERT_TRUE(compiler.has_value()) << compiler.error().structured();
  auto own = run_compile_stages_for_compiler(*compiler, false);
  ASSERT_TRUE(own.has_value()) << own.error().structured();
  auto native = run_compile_stages_for_native_compilation(*compiler, false);
  ASSERT_TRUE(native.has_value()) << native.error().structured();
  EXPECT_TRUE(native->schematic_graph == own->schematic_graph);
  EXPECT_EQ(native->physical_page_metadata, own->physical_page_metadata);
  EXPECT_EQ(native->realized_page_contexts, own->realized_page_contexts);
  EXPECT_TRUE(native->prepared_source_evidence.parent_interface_rows ==
              own->prepared_source_evidence.parent_interface_rows);
  EXPECT_EQ(native->stage_generated_string_bytes, own->stage_generated_string_bytes);

  const compiled_design::CompiledDesign& whole = own->compiled_design;
  const compiled_design::CompiledDesign& cut = native->compiled_design;
  EXPECT_TRUE(cut.components == whole.components);
  EXPECT_TRUE(cut.logical_documents == whole.logical_documents);
  EXPECT_TRUE(cut.physical_documents == whole.physical_documents);
  ASSERT_EQ(cut.nets.size(), whole.nets.size());
  std::size_t cut_items = 0;
  for (std::size_t n = 0; n < whole.nets.size(); ++n) {
    const compiled_design::CompiledNetRow& before = whole.nets[n];
    compiled_design::CompiledNetRow expected = before;
    if (before.scope == "logical_local") {
      expected.terminal_ids = {};
      expected.terminals = {};
      expected.endpoint_ids = {};
      expected.endpoints = {};
      std::vector<compiled_design::CompiledNetItem> items = before.items;
      for (compiled_design::CompiledNetItem& item : items) item.id = {};
      cut_items += items.size();
      expected.items = std::move(items);
    }
    EXPECT_TRUE(cut.nets[n] == expected) << before.id;
  }
  EXPECT_GT(cut_items, 0u);
}

TEST(CompileStagesOnTheRealProject, ReachThePublishedFlatNets) {
  auto compiler = corpus_compiler();
  ASSERT_TRUE(compiler.has_value()) << compiler.error().structured();
  auto run = run_compile_stages(*compiler, false);
  ASSERT_TRUE(run.has_value()) << run.error().structured();
  const CompileState& state = run->state;
  ASSERT_GE(state.steps.size(), 15u);
  for (std::size_t step = 0; step < 15; ++step) {
    EXPECT_EQ(static_cast<std::size_t>(state.steps[step]), step + 1) << compile_step_stage(state.steps[step]);
  }
  const HierarchyExtraction& extraction = state.extraction;
  EXPECT_EQ(extraction.sheet_inputs.size(), 10u);
  EXPECT_EQ(extraction.local_compile.logical_net_counts.size(), 10u);
  EXPECT_FALSE(extraction.local_compile.logical_local_nets.empty());
  EXPECT_FALSE(extraction.component_paths.collapsed_component_rows.empty());
  // A run that reaches its end hands the evidence over in its result.
  const evidence::PreparedSourceEvidence& evidence = run->result.prepared_source_evidence;
  EXPECT_FALSE(evidence.prepared_component_bodies.empty());
  EXPECT_FALSE(evidence.active_source_pins.empty());
  EXPECT_GE(state.physical_local_nets.size(), extraction.local_compile.logical_local_nets.size());
  for (const compiled_net::CompiledNet& net : state.physical_local_nets) {
    ASSERT_EQ(net.physical_documents.size(), 1u);
    EXPECT_EQ(net.net_id.rfind(net.physical_documents[0] + ":physical_net:", 0), 0u) << net.net_id;
  }
  ASSERT_TRUE(state.inter_sheet.has_value());
  EXPECT_EQ(state.inter_sheet->inter_sheet_net_count, state.inter_sheet->inter_sheet_nets.size());
  ASSERT_TRUE(state.flattened.has_value());
  EXPECT_FALSE(state.flattened->groups.empty());

  // The flat nets are published, numbered in their order under their own names; the six
  // sheets' GND nets are one.
  const std::vector<compiled_net::CompiledNet>& published = state.flattened->published_nets;
  ASSERT_FALSE(published.empty());
  std::set<std::string, std::less<>> names;
  for (std::size_t i = 0; i < published.size(); ++i) {
    EXPECT_EQ(published[i].scope, "compiled_flat");
    EXPECT_EQ(published[i].net_id, "compiled_net:" + std::to_string(i) + ":" + published[i].net_name);
    EXPECT_TRUE(names.insert(published[i].net_name).second) << published[i].net_name;
  }
  std::set<std::string, std::less<>> gnd_sources;
  for (const compiled_net::CompiledNet& net : state.physical_local_nets) {
    if (net.net_name == "GND") gnd_sources.insert(net.net_id);
  }
  EXPECT_EQ(gnd_sources.size(), 6u);
  const auto gnd = std::find_if(published.begin(), published.end(),
                                [](const compiled_net::CompiledNet& net) { return net.net_name == "GND"; });
  ASSERT_NE(gnd, published.end());
  const std::set<std::string, std::less<>> joined(gnd->source_net_ids.begin(), gnd->source_net_ids.end());
  EXPECT_EQ(joined, gnd_sources);
  EXPECT_EQ(gnd->physical_documents.size(), 6u);
  EXPECT_GT(gnd->terminals.size(), 400u);
  // Every component row has its pin counts from its body evidence: only the three mechanical
  // parts have no pins.
  std::size_t without_pins = 0;
  for (const components_parts::ComponentPartRow& row : extraction.component_paths.collapsed_component_rows) {
    without_pins += row.pin_count == 0 ? 1 : 0;
    EXPECT_GE(row.all_pin_count, row.pin_count) << row.designator;
  }
  EXPECT_EQ(without_pins, 3u);
  // The compiler publishes the design with these flat nets.
  auto compiled = compiler->compile(false, false);
  ASSERT_TRUE(compiled.has_value()) << compiled.error().structured();
  const auto& rows = compiled->get().nets;
  EXPECT_EQ(static_cast<std::size_t>(std::count_if(rows.begin(), rows.end(),
                                                   [](const auto& row) { return row.scope == "compiled_flat"; })),
            published.size());
}

// The steps that build the component interfaces run on the state the real project reaches: every pin of
// a physical component finds its document, and its signals and owner net only among the
// compiled nets.
TEST(CompileStagesOnTheRealProject, BuildTheComponentInterfacesOnTheirNets) {
  auto compiler = corpus_compiler();
  ASSERT_TRUE(compiler.has_value()) << compiler.error().structured();
  auto run = run_compile_stages(*compiler, false);
  ASSERT_TRUE(run.has_value()) << run.error().structured();
  CompileState& state = run->state;
  ASSERT_GE(state.steps.size(), static_cast<std::size_t>(CompileStep::PhysicalComponentInterfaces));
  EXPECT_EQ(state.steps[static_cast<std::size_t>(CompileStep::ComponentSignalIndexes) - 1],
            CompileStep::ComponentSignalIndexes);
  const auto& interfaces = run->result.physical_component_interfaces;
  ASSERT_TRUE(state.component_signal_indexes.has_value());
  EXPECT_EQ(state.component_signal_indexes->component_physical_net_ids.size(), state.physical_local_nets.size());
  EXPECT_TRUE(state.extraction.component_paths.physical_component_interfaces.empty());
  ASSERT_FALSE(interfaces.empty());

  std::set<std::string> documents;
  for (const auto& document : state.extraction.physical_hierarchy.rows.documents) documents.insert(document.id);
  std::set<std::string, std::less<>> nets;
  for (const auto& net : state.physical_local_nets) nets.insert(net.net_id);
  for (const auto& net : state.inter_sheet->inter_sheet_nets) nets.insert(net.net_id);
  std::size_t pins = 0;
  std::size_t owned = 0;
  for (const auto& record : interfaces) {
    EXPECT_FALSE(record.occupied_parts.empty());
    for (const auto& pin : record.interface_pins) {
      ++pins;
      EXPECT_TRUE(documents.contains(pin.document)) << pin.uid;
      EXPECT_FALSE(pin.designator.empty()) << pin.uid;
      if (pin.owner_net) {
        ++owned;
        EXPECT_TRUE(nets.contains(*pin.owner_net)) << pin.uid << " " << *pin.owner_net;
      }
    }
  }
  EXPECT_GT(pins, 0u);
  std::size_t signalled = 0;
  for (const auto& record : interfaces) {
    for (const auto& part : record.occupied_parts) {
      for (const auto& pin : part.active_pins) {
        if (!pin.global_signal) continue;
        ++signalled;
        EXPECT_TRUE(nets.contains(*pin.global_signal)) << pin.uid << " " << *pin.global_signal;
      }
    }
  }
  // The project links its sheets globally, so no inter-sheet net owns a pin; every placed pin on
  // a net still finds its physical-local net.
  EXPECT_EQ(owned, 0u);
  EXPECT_GT(signalled, 0u);
  EXPECT_GT(state.stage_generated_string_bytes, 0u);

}

// The public design of the real project: one row per document and component, every component
// listed under its physical document, the published GND with the display designators of its
// components, and the summary's top-level documents.
TEST(CompileStagesOnTheRealProject, AssembleThePublicDesign) {
  auto compiler = corpus_compiler();
  ASSERT_TRUE(compiler.has_value()) << compiler.error().structured();
  auto run = run_compile_stages(*compiler, false);
  ASSERT_TRUE(run.has_value()) << run.error().structured();
  const CompileState& state = run->state;
  ASSERT_GE(state.steps.size(), static_cast<std::size_t>(CompileStep::PublicDesign));
  EXPECT_EQ(state.steps[static_cast<std::size_t>(CompileStep::PublicDesign) - 1], CompileStep::PublicDesign);
  // A run that reaches its end hands the design over in its result.
  const compiled_design::CompiledDesign& compiled = run->result.compiled_design;
  const HierarchyExtraction& extraction = state.extraction;
  EXPECT_EQ(compiled.schema, compiled_design::kCompiledDesignModelSchema);
  EXPECT_EQ(compiled.logical_documents.size(), extraction.logical_hierarchy.documents.size());
  EXPECT_EQ(compiled.physical_documents.size(), extraction.physical_hierarchy.rows.documents.size());
  ASSERT_EQ(compiled.components.size(), extraction.component_paths.collapsed_component_rows.size());

  std::set<std::string> listed;
  for (const auto& document : compiled.physical_documents) {
    for (const std::string& id : document.component_ids) EXPECT_TRUE(listed.insert(id).second) << id;
  }
  std::set<std::string> with_sources;
  for (const auto& document : compiled.logical_documents) {
    if (document.component_source_count > 0) with_sources.insert(document.id);
  }
  for (const auto& component : compiled.components) {
    EXPECT_TRUE(with_sources.contains(component.logical_document_id)) << component.id;
    EXPECT_TRUE(listed.contains(component.id)) << component.id;
    EXPECT_EQ(component.id.rfind(component.physical_document_id + ":component:", 0), 0u) << component.id;
    EXPECT_FALSE(component.display_designator.empty()) << component.id;
    EXPECT_FALSE(component.annotation_state.empty()) << component.id;
  }

  const auto gnd = std::find_if(compiled.nets.begin(), compiled.nets.end(), [](const auto& row) {
    return row.scope == "compiled_flat" && row.name == "GND";
  });
  ASSERT_NE(gnd, compiled.nets.end());
  EXPECT_EQ(gnd->physical_document_ids.size(), 6u);
  EXPECT_GT(gnd->terminals.size(), 400u);
  EXPECT_EQ(gnd->listed_terminal_ids().size(), gnd->terminals.size());
  std::size_t named = 0;
  for (const auto& terminal : gnd->terminals) named += terminal.legacy_display_designator.empty() ? 0 : 1;
  EXPECT_GT(named, 0u);

  const compiled_design::CompileStatistics* stats = compiled_design::recorded_statistics(compiled.compile);
  ASSERT_NE(stats, nullptr);
  ASSERT_TRUE(extraction.logical_hierarchy.top_level_document_id.has_value());
  EXPECT_EQ(stats->top_level_logical_document_id, *extraction.logical_hierarchy.top_level_document_id);
}

}  // namespace
}  // namespace norvex::design::internal::assembly_parts
