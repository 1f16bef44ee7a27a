/*
 * Runs single compile steps through run_compile_step on hand-built states and checks what each
 * leaves in the state or which error it gives back. The closing steps start from assembled_state,
 * so they can be tested without running the steps that normally fill it; the refusal tests start
 * from a default CompileState. A step's output is read from the same state object that was passed
 * in, so a fresh state is made wherever an earlier run could affect the result. Errors are
 * compared by their full structured text, which pins the message and the numbers as well as the
 * failure.
 */
#include "design/internal/assembly_parts/sequencer.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "design/internal/assembly_parts/compiler.hpp"
#include "design/internal/compiled_design/compiled_design_limits.hpp"
#include "design/products.hpp"

namespace norvex::design::internal::assembly_parts {
namespace {

// The loader's result is dereferenced without a check, so this helper relies on a design with only
// the hierarchy mode set being accepted.
Compiler empty_compiler() {
  source::LoadedDesign design;
  design.effective_hierarchy_mode = 3;
  return *Compiler::from_loader(std::move(design));
}

// A state as the public rows leave it: a compiled design of two documents that refer to each
// other, on one page that takes automatic numbering.
CompileState assembled_state() {
  CompileState state;
  state.validated_limits = project::DesignLimits{};
  compiled_design::CompiledDesign design;
  compiled_design::CompiledLogicalDocumentRow top;
  top.id = "L0";
  // L0 lists S1 and S1 names L0 as its owner, so the ids point both ways and the cross-reference
  // count has something to find.
  top.sheet_symbol_ids = {"S1"};
  design.logical_documents.push_back(top);
  compiled_design::CompiledSheetSymbolRow symbol;
  symbol.id = "S1";
  symbol.logical_document_id = "L0";
  design.sheet_symbols.push_back(symbol);
  design.options.auto_sheet_numbering = true;
  design.diagnostics.push_back({DiagnosticSeverity::Warning, "first", "from the rows", std::nullopt});
  state.compiled_design = std::move(design);

  logical_hierarchy::LogicalDocument document;
  document.logical_document_id = "L0";
  document.numbering_position = 0;
  state.extraction.logical_hierarchy.documents.push_back(document);
  physical_hierarchy::PhysicalDocument page;
  page.id = "P0";
  page.logical_document_id = "L0";
  state.extraction.physical_hierarchy.rows.documents.push_back(page);
  // The page gets one entry in each of the lists documents, document_rooms and occurrences; a
  // second page added here should extend all three.
  state.extraction.physical_hierarchy.document_rooms.push_back({physical_hierarchy::RoomDetails{}});
  state.extraction.physical_hierarchy.occurrences.push_back({});
  return state;
}

TEST(CrossReferenceStep, CountsTheDesignAndTheParentInterfacesWithinTheCeiling) {
  const Compiler compiler = empty_compiler();
  CompileState probe = assembled_state();
  // The design's own share is measured, not written as a number, so the cases below stay right
  // when the fixture gains or loses references.
  const std::uint64_t design_references =
      compiled_design::count_compiled_design_cross_references(*probe.compiled_design).value();
  // The overflow check at the end depends on this too: the largest 64-bit value wraps only when at
  // least one is added to it.
  ASSERT_GT(design_references, 0u);

  struct Case {
    std::uint64_t parent_references;
    std::uint64_t ceiling_below_sum;  // how far the ceiling is below the sum
    bool passes;
  };
  // With n references in the design, the first row counts n + 3 against a ceiling of n + 3 and
  // passes, so the ceiling itself is allowed. The second counts n + 3 against n + 2 and is
  // refused. The third shows that the design's references alone are counted.
  for (const Case& c : {Case{3, 0, true}, Case{3, 1, false}, Case{0, 0, true}}) {
    CompileState state = assembled_state();
    state.prepared_source_evidence.parent_interface_reference_count = c.parent_references;
    const std::uint64_t sum = design_references + c.parent_references;
    state.validated_limits->total_cross_references = sum - c.ceiling_below_sum;
    auto ran = run_compile_step(CompileStep::CrossReferenceCount, compiler, false, state);
    if (c.passes) {
      ASSERT_TRUE(ran.has_value()) << ran.error().structured();
      EXPECT_EQ(state.cross_references, sum);
    } else {
      ASSERT_FALSE(ran.has_value());
      // The expected ceiling is sum - 1 because the one failing row sits exactly one below; a
      // failing row with another gap would need its own value here.
      EXPECT_EQ(ran.error().structured(),
                limit_exceeded("compiler_assembly", "total_cross_references", sum, sum - 1).structured());
    }
  }

  CompileState overflowing = assembled_state();
  // A wrapped sum would be small and slip under the ceiling, so the step has to report the
  // overflow itself, and as a broken invariant, not as an exceeded limit.
  overflowing.prepared_source_evidence.parent_interface_reference_count = std::numeric_limits<std::uint64_t>::max();
  auto ran = run_compile_step(CompileStep::CrossReferenceCount, compiler, false, overflowing);
  ASSERT_FALSE(ran.has_value());
  EXPECT_EQ(ran.error().structured(), compiler_assembly_invariant("prepared reference count overflow").structured());
}

TEST(ClosingSteps, ReadThePublishedOptionsAndJoinTheGraphDiagnostics) {
  const Compiler compiler = empty_compiler();
  CompileState state = assembled_state();
  ASSERT_TRUE(run_compile_step(CompileStep::PhysicalGraphicsFacts, compiler, false, state).has_value());
  ASSERT_EQ(state.prepared_page_graphics.size(), 1u);
  // The map is keyed by the physical page's id. The mark goes with auto_sheet_numbering, which the
  // fixture sets in the compiled design's options.
  EXPECT_TRUE(state.prepared_page_graphics.at("P0").page_mark);

  state.graph_diagnostics.push_back({DiagnosticSeverity::Error, "second", "from the graph", "G1"});
  auto joined = run_compile_step(CompileStep::CompileDiagnostics, compiler, false, state);
  ASSERT_TRUE(joined.has_value()) << joined.error().structured();
  const auto& diagnostics = state.compiled_design->diagnostics;
  ASSERT_EQ(diagnostics.size(), 2u);
  // Order matters: the diagnostic already in the compiled design stays ahead of the one joined
  // from the graph.
  EXPECT_EQ(diagnostics[0].code, "first");
  EXPECT_EQ(diagnostics[1].code, "second");
  // The graph's list is emptied by the join, so a diagnostic lives in one place only.
  EXPECT_TRUE(state.graph_diagnostics.empty());

  // Without the compiled design the closing steps have nothing to read.
  CompileState bare;
  for (const CompileStep step :
       {CompileStep::CrossReferenceCount, CompileStep::PhysicalGraphicsFacts, CompileStep::CompileDiagnostics}) {
    auto refused = run_compile_step(step, compiler, false, bare);
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().structured(), compiler_assembly_invariant("compiled design is absent").structured());
  }
}

// The extraction's later steps read what its first steps made: on a state that lacks it they
// are refused, never run on an absent value.
TEST(ExtractionSteps, RefuseAStateWithoutTheirInputs) {
  const Compiler compiler = empty_compiler();
  struct Case {
    CompileStep step;
    bool with_options;
    std::string_view message;
  };
  // LocalNets appears twice to show the order of its checks: without options it is refused for
  // those, and once they are present the refusal moves on to the aggregate model.
  for (const Case& c : {Case{CompileStep::PhysicalHierarchy, false, "assembly project options are absent"},
                        Case{CompileStep::LocalNets, false, "assembly project options are absent"},
                        Case{CompileStep::ComponentPaths, false, "assembly project options are absent"},
                        Case{CompileStep::LocalNets, true, "inter-sheet aggregate model is absent"}}) {
    CompileState state;
    // The options come from running the real CompileOptions step, which also shows that it needs
    // nothing from an earlier step.
    if (c.with_options) {
      ASSERT_TRUE(run_compile_step(CompileStep::CompileOptions, compiler, false, state).has_value());
    }
    auto refused = run_compile_step(c.step, compiler, false, state);
    ASSERT_FALSE(refused.has_value()) << compile_step_stage(c.step);
    EXPECT_EQ(refused.error().structured(), compiler_assembly_invariant(c.message).structured())
        << compile_step_stage(c.step);
  }
}

}  // namespace
}  // namespace norvex::design::internal::assembly_parts
