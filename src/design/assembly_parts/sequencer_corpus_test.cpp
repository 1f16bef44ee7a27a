#include <gtest/gtest.h>

#include "core/testing_corpus.hpp"
#include "design/assembly_parts/compiler.hpp"
#include "design/assembly_parts/sequencer.hpp"
#include "design/source/native_loader.hpp"

namespace norvex::design::assembly_parts {
namespace {

// The real project runs through the sequencer as far as its stages are available: its
// hierarchy, local nets and components are extracted, the prepared evidence and the options
// made, and its logical nets compiled in each of their physical documents.
TEST(CompileStagesOnTheRealProject, ReachTheFlatNetNames) {
  const auto root = source::canonicalize_project_root(norvex::testing::corpus_project_folder());
  ASSERT_TRUE(root.has_value()) << root.error().structured();
  auto design = source::load_native_project(*root, norvex::testing::kCorpusProjectFile, {});
  ASSERT_TRUE(design.has_value()) << design.error().structured();
  auto compiler = Compiler::from_loader(std::move(*design));
  ASSERT_TRUE(compiler.has_value()) << compiler.error().structured();
  auto run = run_compile_stages(*compiler, false);
  ASSERT_TRUE(run.has_value()) << run.error().structured();
  const CompileState& state = run->state;
  for (std::size_t step = 0; step < 10; ++step) {
    EXPECT_EQ(state.steps[step].outcome, StepOutcome::Ran) << compile_step_stage(state.steps[step].step);
  }
  const HierarchyExtraction& extraction = state.extraction;
  EXPECT_EQ(extraction.sheet_inputs.size(), 10u);
  EXPECT_EQ(extraction.local_compile.logical_net_counts.size(), 10u);
  EXPECT_FALSE(extraction.local_compile.logical_local_nets.empty());
  EXPECT_FALSE(extraction.component_paths.collapsed_component_rows.empty());
  EXPECT_FALSE(state.prepared_source_evidence.prepared_component_bodies.empty());
  EXPECT_FALSE(state.prepared_source_evidence.active_source_pins.empty());
  EXPECT_GE(state.physical_local_nets.size(), extraction.local_compile.logical_local_nets.size());
  for (const compiled_net::CompiledNet& net : state.physical_local_nets) {
    ASSERT_EQ(net.physical_documents.size(), 1u);
    EXPECT_EQ(net.net_id.rfind(net.physical_documents[0] + ":physical_net:", 0), 0u) << net.net_id;
  }
  ASSERT_TRUE(state.inter_sheet.has_value());
  EXPECT_EQ(state.inter_sheet->inter_sheet_net_count, state.inter_sheet->inter_sheet_nets.size());
  ASSERT_TRUE(state.flattened.has_value());
  EXPECT_FALSE(state.flattened->groups.empty());
  // No partial design is published.
  auto compiled = compiler->compile(false, false);
  ASSERT_FALSE(compiled.has_value());
  EXPECT_TRUE(std::holds_alternative<DesignError::UnsupportedFeature>(compiled.error().kind))
      << compiled.error().structured();
}

}  // namespace
}  // namespace norvex::design::assembly_parts
