/*
 * Runs a whole real project through the net pipeline: each sheet is compiled into local nets, each
 * net is adapted to a logical compiled net, and all of them are projected together by the physical
 * local stage. The sheets are entered in a hand-built hierarchy with one physical occurrence each,
 * so the stage must return one net per logical net, in the same order. Running totals pass from
 * net to net and then into the stage, as one budget for the whole run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/testing_corpus.hpp"
#include "design/internal/compiled_net/adapter.hpp"
#include "design/internal/local_scalar/compiler_parts/compiler.hpp"
#include "design/internal/local_scalar/compiler_parts/sheet_sources_test_support.hpp"
#include "design/internal/physical_local/stage.hpp"
#include "design/internal/source/native_loader.hpp"

namespace norvex::design::internal::physical_local {
namespace {

bool rooted_in(const compiled_net::CompiledNet& net) {
  // Rooted means that the identifier begins with the net's own id; what follows it is not checked.
  const auto rooted = [&](const std::string& id) { return id.starts_with(net.net_id); };
  for (const auto& t : net.terminals) {
    if (!rooted(t.terminal_id)) return false;
  }
  for (const auto& e : net.endpoints) {
    if (!rooted(e.endpoint_id)) return false;
  }
  // Five lists with the same element type share one check; they are held by pointer so that no
  // items are copied.
  for (const auto* items :
       {&net.active_items, &net.removed_items, &net.removed_harness_entries(), &net.lines, &net.graphical_artifacts()}) {
    for (const auto& item : *items) {
      if (!rooted(item.item_id)) return false;
    }
  }
  return true;
}

// Every local net of every sheet of the real project becomes its logical compiled net, and each
// is projected into a physical occurrence of its sheet (every sheet placed once at the top):
// every identifier rooted in its net's, nothing refused.
TEST(RealProjectCompiledNets, EveryLocalNetIsAdaptedAndProjected) {
  const auto root = source::canonicalize_project_root(norvex::testing::corpus_project_folder());
  ASSERT_TRUE(root.has_value()) << root.error().structured();
  const auto design = source::load_native_project(*root, norvex::testing::kCorpusProjectFile, {});
  ASSERT_TRUE(design.has_value()) << design.error().structured();

  logical_hierarchy::LogicalHierarchy logical;
  physical_hierarchy::PhysicalHierarchy physical;
  std::vector<compiled_net::CompiledNet> logical_nets;
  std::vector<std::uint64_t> net_documents;
  // Carried through every adaptation of every sheet, not restarted per sheet.
  compiled_net::CompiledNetTotals totals;
  for (std::uint64_t d = 0; d < design->schematic_sources.size(); ++d) {
    const auto& sheet = design->schematic_sources[d];
    auto sources = local_scalar::testing::sheet_sources(sheet.document, sheet.source_identity);
    ASSERT_TRUE(sources) << sheet.source_identity << ": " << sources.error().structured();
    local_scalar::LocalScalarOptions options;
    options.keep_single_pin_nets = true;
    auto local = local_scalar::compiler_parts::compile_local_scalar_nets(*sources, options, {});
    ASSERT_TRUE(local) << sheet.source_identity << ": " << local.error().structured();
    const auto& nets = local->grouping.ordered_local_nets;
    for (std::uint64_t i = 0; i < nets.size(); ++i) {
      // i is the net's position within its sheet and starts again at 0 on each sheet, while totals
      // continue from the previous net.
      auto adapted = compiled_net::adapt_logical_compiled_nets(
          {sheet.source_identity, sheet.source_identity, nets[i], {}, local->removed_local_items, {}, i, totals}, {});
      ASSERT_TRUE(adapted) << sheet.source_identity << " net " << i << ": " << adapted.error().structured();
      ASSERT_TRUE(rooted_in(adapted->net)) << adapted->net.net_id;
      // Taken back before the next net; otherwise each adaptation would start from the same old
      // counts, and the stage below would be given totals that leave out the nets.
      totals = adapted->totals;
      logical_nets.push_back(std::move(adapted->net));
      // Grows in step with logical_nets, so the same position in both gives a net and the index of
      // its sheet.
      net_documents.push_back(d);
    }
    // The logical document and all physical rows of a sheet are appended in the same pass, so
    // index d means the same sheet in every list. A sheet skipped in only one of them would shift
    // the rest.
    logical_hierarchy::LogicalDocument document;
    document.logical_document_id = sheet.source_identity;
    logical.documents.push_back(document);
    physical_hierarchy::PhysicalDocument placed;
    placed.id = "physical:" + std::to_string(d);
    placed.logical_document_id = sheet.source_identity;
    physical.rows.documents.push_back(placed);
    physical.document_paths.push_back({{}});
    physical.document_rooms.push_back({{}});
    physical.occurrences.push_back({std::nullopt, std::nullopt, d, 0, d});
  }
  // Keeps the test from passing on an empty or nearly empty project, where the loops below would
  // check next to nothing.
  EXPECT_GT(logical_nets.size(), 500u);

  std::vector<PhysicalLocalNetEntry> entries;
  // The entries point into logical_nets, so they are made only after the last net was added; a
  // later push_back could move the nets and leave these pointers dangling.
  for (std::size_t i = 0; i < logical_nets.size(); ++i) entries.push_back({&logical_nets[i], net_documents[i]});
  PhysicalLocalOptions options;
  options.effective_net_identifier_scope = static_cast<std::uint32_t>(EffectiveNetScope::Hierarchical);
  // The string bytes and candidate tests already used go in as starting values, so the stage's
  // limits cover the work of both steps.
  auto stage = run_physical_local_stage({logical, physical, {}, options, entries, totals.total_generated_string_bytes,
                                         totals.name_resolution_candidate_tests},
                                        {});
  ASSERT_TRUE(stage.has_value()) << stage.error().structured();
  // Must stop the test on a mismatch, since the loop uses one index for both lists.
  ASSERT_EQ(stage->nets.size(), logical_nets.size());
  for (std::size_t i = 0; i < stage->nets.size(); ++i) {
    EXPECT_TRUE(rooted_in(stage->nets[i])) << stage->nets[i].net_id;
    // Exactly one source, and the one at the same position: with each sheet placed once,
    // projection neither merges, splits nor reorders nets.
    EXPECT_EQ(stage->nets[i].source_net_ids, std::vector<std::string>{logical_nets[i].net_id});
    EXPECT_EQ(stage->nets[i].terminals.size(), logical_nets[i].terminals.size());
  }
}

}  // namespace
}  // namespace norvex::design::internal::physical_local
