// The parent interface rows and the schematic graph as the sequencer runs them: the first on a
// small hand-built sheet, the second on the real project.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/testing_corpus.hpp"
#include "design/internal/assembly_parts/compiler.hpp"
#include "design/internal/assembly_parts/corpus_compiler_test_support.hpp"
#include "design/internal/assembly_parts/graph_projection_test_support.hpp"
#include "design/internal/assembly_parts/sequencer.hpp"
#include "design/internal/assembly_parts/stage_result.hpp"
#include "design/internal/local_aggregate/extract/aggregate_test_support.hpp"
#include "design/internal/source/native_loader.hpp"

namespace norvex::design::internal::assembly_parts {
namespace {

using local_aggregate::testing::Mils;
using local_aggregate::testing::SheetAuthor;

// Makes a net with one endpoint on the sheet entry of harness_sheet. Object and occurrence ids are
// the same for every net made here, so two such nets differ by their role and by whether they have
// a path.
compiled_net::CompiledNet interface_net_on(std::string id, std::string document, std::string role, std::string path_head) {
  compiled_net::CompiledNet net;
  net.net_id = std::move(id);
  net.physical_documents = {std::move(document)};
  compiled_net::CompiledEndpoint e;
  e.endpoint_role = std::move(role);
  e.endpoint_object_id = "ENT";
  e.endpoint_occurrence_id = "sheet_symbol:0:entry:0";
  // An empty head leaves the endpoint without a path, which stands for the whole entry; otherwise
  // the path names the member D0 below the head.
  if (!path_head.empty()) e.set_endpoint_path({std::move(path_head), "D0"});
  net.endpoints = {e};
  return net;
}

// A top sheet whose one symbol carries the harness BUS into its child, with the hierarchy, the
// aggregate model's relation and the parent-side nets as the earlier steps leave them.
struct HarnessSheet {
  Compiler compiler;
  CompileState state;
};

// The ids tie the parts together and must be changed together: SYM and ENT come from the drawn
// sheet, LS links the placed symbol to the relation, L1 is the child in both, and T is the parent
// document named by the symbol and by the nets.
HarnessSheet harness_sheet() {
  SheetAuthor top;
  const std::size_t symbol = top.sheet_symbol(Mils{1000, 1000}, 400, 300, "SYM", "child.SchDoc");
  top.sheet_entry(symbol, "BUS", 0, 1, "Harness", "ENT");
  // This second entry has no harness type and no relation, so it must not produce a row.
  top.sheet_entry(symbol, "PLAIN", 0, 2);
  source::LoadedDesign design;
  design.effective_hierarchy_mode = 2;
  design.schematic_sources.push_back({"top.SchDoc", top.document(), {}});
  design.compile_order = {0};

  CompileState state;
  // The steps are run singly, so the limits that a full compile would have set beforehand are
  // supplied by hand.
  state.validated_limits = project::DesignLimits{};
  logical_hierarchy::LogicalDocument logical;
  logical.logical_document_id = "L0";
  state.extraction.logical_hierarchy.documents.push_back(logical);
  physical_hierarchy::PhysicalDocument child;
  child.id = "C";
  state.extraction.physical_hierarchy.rows.documents.push_back(child);
  physical_hierarchy::PhysicalSheetSymbol placed;
  placed.logical_sheet_symbol_id = "LS";
  placed.owner_logical_document_id = "L0";
  placed.owner_physical_document_id = "T";
  placed.source_object_id = "SYM";
  placed.child_logical_document_id = "L1";
  placed.child_physical_document_id = "C";
  state.extraction.physical_hierarchy.rows.sheet_symbols.push_back(placed);

  inter_sheet_aggregate::builder_parts::HarnessRelation relation;
  relation.symbol_id = "LS";
  relation.child_document_id = "L1";
  relation.entry_name = "BUS";
  // The same occurrence id is on the endpoints made by interface_net_on; this is what joins the
  // relation, the entry and the parent nets in one row.
  relation.entry_source_occurrence_id = "sheet_symbol:0:entry:0";
  relation.occurrences = {{"Harness", "port:1", "D0", "CP"}};
  relation.entries_path = {"BUS", "D0"};
  relation.type_path = {"Harness", "Signal"};
  // A relation of another child reaches no entry of this symbol.
  inter_sheet_aggregate::builder_parts::HarnessRelation elsewhere = relation;
  elsewhere.child_document_id = "L9";
  state.extraction.aggregate_model.emplace();
  state.extraction.aggregate_model->harness_relations = {relation, elsewhere};
  // An empty integration result is present but holds no links, so the step can run and the row
  // gets no projections. Leaving it out altogether is an error, tested below.
  state.inter_sheet.emplace();
  // Both nets sit on the same entry. The first reaches one harness member through its path, the
  // second has no path and is the one expected as the row's whole net.
  state.physical_local_nets = {interface_net_on("parent", "T", "harness_entry", "BUS"), interface_net_on("whole", "T", "sheet_entry", "")};
  // A start value other than zero shows whether the step adds to the count or overwrites it.
  state.stage_generated_string_bytes = 100;
  return {*Compiler::from_loader(std::move(design)), std::move(state)};
}

TEST(ParentInterfaceStep, BuildsTheRowsOfTheAggregateRelationsIntoTheEvidence) {
  HarnessSheet sheet = harness_sheet();
  CompileState& state = sheet.state;
  auto ran = run_compile_step(CompileStep::ParentInterfaceRows, sheet.compiler, false, state);
  ASSERT_TRUE(ran.has_value()) << ran.error().structured();

  ASSERT_EQ(state.prepared_source_evidence.parent_interface_rows.size(), 1u);  // the plain entry carries no harness
  const ParentInterfaceRow& row = state.prepared_source_evidence.parent_interface_rows[0];
  EXPECT_EQ(row.logical_symbol, "LS");
  EXPECT_EQ(row.occurrence, "sheet_symbol:0:entry:0");
  // The net without a path is chosen although the member net comes first in the list.
  EXPECT_EQ(row.whole_net, "whole");
  ASSERT_EQ(row.expected.size(), 1u);
  EXPECT_EQ(row.expected[0].member_path, (std::vector<std::string>{"BUS", "D0"}));
  EXPECT_EQ(row.expected[0].type_path, (std::vector<std::string>{"Harness", "Signal"}));
  ASSERT_EQ(row.source_members.size(), 1u);
  EXPECT_TRUE(row.projections.empty());  // no link carries harness members
  // The row itself, its source member and its expected member.
  EXPECT_EQ(state.prepared_source_evidence.parent_interface_reference_count, 14u + 4u + 10u);

  // The row's texts are counted on top of what the compile had generated before.
  HarnessSheet fresh = harness_sheet();
  // From zero, the count after the step is exactly the text of the row. If that were 40 bytes, the
  // first run would have to end at 140.
  fresh.state.stage_generated_string_bytes = 0;
  ASSERT_TRUE(run_compile_step(CompileStep::ParentInterfaceRows, fresh.compiler, false, fresh.state).has_value());
  ASSERT_GT(fresh.state.stage_generated_string_bytes, 0u);
  EXPECT_EQ(state.stage_generated_string_bytes, 100u + fresh.state.stage_generated_string_bytes);

  // A compile already at its generated-string ceiling cannot take the row's texts.
  HarnessSheet full = harness_sheet();
  // The state starts with 100 bytes already counted, so the ceiling is reached exactly and the
  // first further byte exceeds it.
  full.state.validated_limits->total_generated_string_bytes = 100;
  auto refused = run_compile_step(CompileStep::ParentInterfaceRows, full.compiler, false, full.state);
  ASSERT_FALSE(refused.has_value());
  EXPECT_TRUE(std::holds_alternative<DesignError::LimitExceeded>(refused.error().kind));
  // A refused step must leave the evidence untouched: neither the rows nor their reference count
  // may show a half-finished result.
  EXPECT_TRUE(full.state.prepared_source_evidence.parent_interface_rows.empty());
  EXPECT_EQ(full.state.prepared_source_evidence.parent_interface_reference_count, 0u);
}

TEST(ParentInterfaceStep, RefusesAStateWithoutItsInputs) {
  struct Case {
    void (*strip)(CompileState&);
    std::string message;
  };
  // Each case removes one input from an otherwise complete state, so the message must name that
  // very input.
  for (const Case& c : {Case{[](CompileState& s) { s.extraction.aggregate_model.reset(); },
                             "inter-sheet aggregate model is absent"},
                        Case{[](CompileState& s) { s.inter_sheet.reset(); }, "inter-sheet nets are absent"}}) {
    // A new sheet is made for each case, because the stripped state could not serve the next one.
    HarnessSheet sheet = harness_sheet();
    c.strip(sheet.state);
    auto ran = run_compile_step(CompileStep::ParentInterfaceRows, sheet.compiler, false, sheet.state);
    ASSERT_FALSE(ran.has_value());
    EXPECT_EQ(ran.error().structured(), compiler_assembly_invariant(c.message).structured());
  }
}

TEST(GraphProjectionStep, ProjectsTheRealProjectWithItsPageNumbersWithinTheCompileCounts) {
  auto compiler = corpus_compiler();
  ASSERT_TRUE(compiler.has_value()) << compiler.error().structured();
  auto run = run_compile_stages(*compiler, false);
  ASSERT_TRUE(run.has_value()) << run.error().structured();
  CompileState& state = run->state;
  // The steps run again here on the design the run handed over.
  state.compiled_design = run->result.compiled_design;
  // The steps run in this order to bring the state to the point just before the graph projection.
  for (const CompileStep step : {CompileStep::ParentInterfaceRows, CompileStep::CrossReferenceCount,
                                 CompileStep::CompiledDesignJsonLimits, CompileStep::PhysicalGraphicsFacts}) {
    auto ran = run_compile_step(step, *compiler, false, state);
    ASSERT_TRUE(ran.has_value()) << ran.error().structured();
  }
  // A full copy of the state before the projection. It is the baseline for the differences below
  // and the start for the runs that must fail, so those do not begin with counts the projection
  // has already raised.
  const CompileState before = state;
  ASSERT_GT(before.compiled_design_json_string_bytes, 0u);
  ASSERT_FALSE(before.prepared_page_graphics.empty());

  auto projected = run_compile_step(CompileStep::SchematicGraphProjection, *compiler, false, state);
  ASSERT_TRUE(projected.has_value()) << projected.error().structured();
  ASSERT_TRUE(state.schematic_graph.has_value());
  const auto& documents = state.compiled_design->physical_documents;
  EXPECT_EQ(state.schematic_graph->page_occurrences.size(), documents.size());
  ASSERT_EQ(state.realized_page_contexts.size(), documents.size());
  for (const auto& context : state.realized_page_contexts) {
    // Pages are looked up by document id and not by position, and a missing page makes at() throw,
    // which fails the test.
    const PreparedPageGraphics& page = before.prepared_page_graphics.at(context.physical_document_id);
    ASSERT_TRUE(context.sheet_number.has_value()) << context.physical_document_id;
    EXPECT_EQ(context.sheet_number->text, page.sheet_number);
    EXPECT_EQ(context.sheet_number->page_mark, page.page_mark);
    EXPECT_EQ(context.sheet_number->document_mark, page.document_mark);
  }
  EXPECT_FALSE(state.physical_page_metadata.empty());
  // The count runs over the whole compile, so the projection's own share is the difference from
  // the baseline. It must be above zero, or the ceiling and overflow runs below would prove
  // nothing.
  const std::uint64_t graph_references = state.cross_references - before.cross_references;
  ASSERT_GT(graph_references, 0u);
  ASSERT_GT(state.graph_generated_string_bytes, 0u);

  // The graph's bytes reach the final count before the evidence's retained strings.
  CompileState closing = state;
  ASSERT_TRUE(run_compile_step(CompileStep::CompileDiagnostics, *compiler, false, closing).has_value());
  ASSERT_TRUE(run_compile_step(CompileStep::StageResult, *compiler, false, closing).has_value());
  // The total is exactly the sum of the three shares, so a share added twice or left out would
  // show.
  EXPECT_EQ(closing.stage_generated_string_bytes, before.stage_generated_string_bytes +
                                                      state.graph_generated_string_bytes +
                                                      before.prepared_source_evidence.retained_string_count);

  // The graph's references share the compile's ceiling: one below the sum fails, and a sum
  // that cannot be counted is a fault.
  CompileState tight = before;
  // If the count went from 10 to 15 in the good run, the ceiling here is 14, and the error must
  // report 15 against 14.
  tight.validated_limits->total_cross_references = state.cross_references - 1;
  auto over = run_compile_step(CompileStep::SchematicGraphProjection, *compiler, false, tight);
  ASSERT_FALSE(over.has_value());
  EXPECT_EQ(over.error().structured(), limit_exceeded("compiler_assembly", "total_cross_references",
                                                      state.cross_references, state.cross_references - 1)
                                           .structured());
  CompileState overflowing = before;
  // From the largest 64-bit value, a single further reference would wrap to zero and seem to fit
  // the ceiling, so it has to be reported as a fault and not as a limit.
  overflowing.cross_references = std::numeric_limits<std::uint64_t>::max();
  auto overflow = run_compile_step(CompileStep::SchematicGraphProjection, *compiler, false, overflowing);
  ASSERT_FALSE(overflow.has_value());
  EXPECT_EQ(overflow.error().structured(),
            compiler_assembly_invariant("realized page context reference count overflow").structured());

  // A default state lacks every product of the earlier steps; the missing design is the one the
  // error names.
  CompileState bare;
  auto refused = run_compile_step(CompileStep::SchematicGraphProjection, *compiler, false, bare);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().structured(), compiler_assembly_invariant("compiled design is absent").structured());
}

}  // namespace
}  // namespace norvex::design::internal::assembly_parts
