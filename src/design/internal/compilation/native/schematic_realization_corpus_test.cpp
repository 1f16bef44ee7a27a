/*
 * Compiles the corpus project, fills a native compilation context by hand from the results of the
 * compile stages, and realizes the schematic from it twice. The first result is checked against
 * the graph's row counts and for exact source evidence on every body; the second must equal the
 * first.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "design/internal/assembly_parts/corpus_compiler_test_support.hpp"
#include "design/internal/assembly_parts/stage_result.hpp"
#include "design/internal/compilation/native/schematic_realization.hpp"
#include "design/internal/prepared_compiled_view/owned_source_records.hpp"
#include "design/internal/source/loader.hpp"

namespace norvex::design::internal::compilation {
namespace {

// The real project's compile gives the realization everything it reads but the design source's
// bindings: every row is then realized, with its binding unresolved where it needs one.
TEST(SchematicRealizationOnTheRealProject, RealizesEveryRowOfItsCompiledGraph) {
  auto compiler = assembly_parts::corpus_compiler();
  ASSERT_TRUE(compiler.has_value()) << compiler.error().message();
  auto stages = assembly_parts::run_all_compile_stages(*compiler, false);
  ASSERT_TRUE(stages.has_value()) << stages.error().message();
  const source::LoadedDesign& loaded = *compiler->loaded_design();
  // Filled with 0, 1, 2 and so on, to ask for the view of every loaded schematic source.
  std::vector<std::size_t> positions(loaded.schematic_sources.size());
  std::iota(positions.begin(), positions.end(), std::size_t{0});
  const auto views = source::collect_source_views(positions, loaded);

  // The context borrows from `compiler` and `stages` through pointers, so both are declared before
  // it and outlive it.
  NativeCompilationContext context;
  context.source_views.resize(views.size());
  for (std::size_t i = 0; i < views.size(); ++i) {
    // No pin state is put beside the document, so the realization has to build each one itself.
    context.source_views[i].document = views[i].document;
    context.source_views[i].ignore = views[i].source_ignore;
  }
  std::vector<prepared_compiled_view::LogicalSourceDocument> documents;
  for (const auto& row : stages->compiled_design.logical_documents) {
    // The ordinal is signed and becomes a `std::size_t` below, where -1 would turn into a huge
    // position.
    ASSERT_GE(row.ordinal, 0);
    documents.push_back({row.source_path, static_cast<std::size_t>(row.ordinal)});
    context.logical_documents.push_back({row.source_path, static_cast<std::size_t>(row.ordinal)});
    // Each document is its own owner here; a page whose document had no owner entry would fail the
    // realization.
    context.document_owners.insert_or_assign(row.source_path, row.source_path);
  }
  auto records = prepared_compiled_view::collect_owned_source_records(documents, views);
  ASSERT_TRUE(records.has_value()) << records.error().message();
  for (auto& record : *records) {
    context.source_selectors.push_back({record.source_key.document_path, record.handle, record.source_key});
  }
  for (const auto& row : stages->compiled_design.physical_documents) context.physical_documents.push_back({row.id, row.source_path});
  for (const auto& net : stages->compiled_design.nets) context.compiled_nets.push_back({net.id, net.source_net_ids, net.link_ids});
  context.compiled_graph = &stages->schematic_graph;
  context.physical_page_metadata = &stages->physical_page_metadata;
  context.realized_page_contexts = &stages->realized_page_contexts;
  context.design_limits = compiler->design_limits();

  const json_output::DesignSource source;
  auto realized = realize_native_schematic(context, source);
  ASSERT_TRUE(realized.has_value()) << realized.error().message();
  const auto& graph = stages->schematic_graph;
  // Without this, an empty graph would pass the comparisons below as zero against zero.
  EXPECT_FALSE(realized->pages.empty());
  EXPECT_EQ(realized->pages.size(), graph.page_occurrences.size());
  EXPECT_EQ(realized->bodies.size(), graph.component_occurrences.size());
  EXPECT_EQ(realized->local_islands.size(), graph.local_net_occurrences.size());
  std::size_t exact = 0;
  // Each test adds 0 or 1, so the sum reaches the number of bodies only when every one has an
  // exact source.
  for (const auto& body : realized->bodies) exact += std::holds_alternative<json_output::ObservedExact>(body.source);
  EXPECT_EQ(exact, realized->bodies.size());

  // The same context is used again, so anything the first run changed in it must not show in the
  // rows, their order or the issues.
  auto again = realize_native_schematic(context, source);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(*again, *realized);
}

}  // namespace
}  // namespace norvex::design::internal::compilation
