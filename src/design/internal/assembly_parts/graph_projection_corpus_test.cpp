// The compiled schematic graph of the real project, projected from what the sequencer's stages
// make of it so far: its logical and physical documents, its placed sheet symbols, its component
// parts and its physical-local nets as public rows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/testing_corpus.hpp"
#include "design/internal/assembly_parts/compiled_graph_test_support.hpp"
#include "design/internal/assembly_parts/compiler.hpp"
#include "design/internal/assembly_parts/corpus_compiler_test_support.hpp"
#include "design/internal/assembly_parts/graph_projection_test_support.hpp"
#include "design/internal/assembly_parts/sequencer.hpp"
#include "design/internal/compiled_graph/compiled_graph.hpp"
#include "design/internal/source/native_loader.hpp"

namespace norvex::design::internal::assembly_parts {
namespace {

namespace cd = compiled_design;
namespace gp = compiled_graph::projection;

TEST(GraphProjectionOnTheRealProject, ProjectsItsPhysicalLocalNetsIntoAValidStableGraph) {
  auto compiler = corpus_compiler();
  ASSERT_TRUE(compiler.has_value()) << compiler.error().structured();
  auto run = run_compile_stages(*compiler, false);
  ASSERT_TRUE(run.has_value()) << run.error().structured();
  const cd::CompiledDesign design = projection_design_of(run->state);
  const std::vector<gp::ComponentBody> bodies = projection_bodies_of(run->state);

  const auto first = gp::project_compiled_schematic_graph(*compiler->loaded_design(), design, bodies, 0,
                                                          run->state.extraction.limits, nullptr);
  ASSERT_TRUE(first.has_value()) << first.error().structured();
  const compiled_graph::CompiledSchematicGraph& g = first->graph;
  EXPECT_EQ(g.page_occurrences.size(), design.physical_documents.size());
  EXPECT_EQ(g.unit_definitions.size(), design.logical_documents.size());
  EXPECT_EQ(g.local_net_occurrences.size(), design.nets.size());
  // Every body of the project has its UID and every pin terminal resolves to one source pin.
  EXPECT_EQ(g.component_occurrences.size(), bodies.size());
  EXPECT_TRUE(first->diagnostics.empty());
  EXPECT_GT(g.terminal_occurrences.size(), g.component_occurrences.size());
  EXPECT_GT(g.graphical_artifact_links.size(), g.terminal_occurrences.size());

  const auto second = gp::project_compiled_schematic_graph(*compiler->loaded_design(), design, bodies, 0,
                                                           run->state.extraction.limits, nullptr);
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(first->graph, second->graph);
  EXPECT_EQ(first->physical_page_metadata, second->physical_page_metadata);
}

// The whole compile of the real project through its compiler, as the commands run it.
TEST(GraphProjectionOnTheRealProject, CompilesToAStableValidatedGraph) {
  auto compiler = corpus_compiler();
  ASSERT_TRUE(compiler.has_value()) << compiler.error().structured();
  auto other = corpus_compiler();
  ASSERT_TRUE(other.has_value()) << other.error().structured();
  expect_stable_validated_graph(*compiler, *other);
}

}  // namespace
}  // namespace norvex::design::internal::assembly_parts
