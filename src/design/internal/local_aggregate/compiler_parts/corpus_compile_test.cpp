/*
 * Takes the sheets of the corpus project from their files on disk to aggregate nets. The opened
 * document feeds two branches, the aggregate source and the scalar sources. The scalar branch is
 * compiled first, and its nets then enter the aggregate stages together with the wire roots,
 * harness definitions and item roles. Inside the loop each ASSERT names the sheet and ends the
 * test at the first failure.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/testing_corpus.hpp"
#include "design/internal/local_aggregate/compiler_parts/compile_state.hpp"
#include "design/internal/local_aggregate/compiler_parts/local_compile.hpp"
#include "design/internal/local_aggregate/extract/aggregate_extraction.hpp"
#include "design/internal/local_aggregate/harness_definition/resolution.hpp"
#include "design/internal/local_scalar/compiler_parts/compiler.hpp"
#include "design/internal/local_scalar/compiler_parts/sheet_sources_test_support.hpp"
#include "design/internal/source/source_ignore.hpp"
#include "sch/schdoc/schdoc_reader.hpp"

namespace norvex::design::internal::local_aggregate {
namespace {

// Every sheet of the real project goes through the bus and harness compile after its scalar
// nets, without an error and without losing a net.
TEST(RealProjectAggregateCompile, EverySheetCompilesThroughTheFourStages) {
  const auto folder = norvex::testing::corpus_project_folder() / "Schematics";
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
  std::uint64_t sheets = 0;
  // No filter is applied, so whatever lies directly in the folder must open as a schematic. The
  // iterator's order is unspecified, so the number a sheet gets from `sheets` may differ between
  // runs.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    auto document = sch::schdoc::open_schdoc(entry.path());
    ASSERT_TRUE(document.has_value()) << name;
    auto ignore = source::prepare_source_ignore(*document, {});
    ASSERT_TRUE(ignore.has_value()) << name;
    const source::SourceExtractionContext context{name, &*document, &*ignore};
    auto source = extract_aggregate_source(context, sheets, project::DesignLimits{}.geometric_candidate_tests);
    ASSERT_TRUE(source.has_value()) << name << ": " << source.error().structured();
    auto scalar = local_scalar::testing::sheet_sources(*document, name);
    ASSERT_TRUE(scalar.has_value()) << name << ": " << scalar.error().structured();
    auto compiled = local_scalar::compiler_parts::compile_local_scalar_nets(*scalar, {}, {});
    ASSERT_TRUE(compiled.has_value()) << name << ": " << compiled.error().structured();
    // Moves out the net list alone; the wire-to-net indices stay in the grouping for the root
    // lookup below.
    std::vector<LocalNet> nets = std::move(compiled->grouping.ordered_local_nets);
    const std::size_t scalar_nets = nets.size();
    auto roots = local_net_index_by_root(source->wires, compiled->grouping.wire_net_indices);
    ASSERT_TRUE(roots.has_value()) << name;
    auto definitions = resolve_harness_definitions(source->harness_definitions, {});
    ASSERT_TRUE(definitions.has_value()) << name;
    auto roles = aggregate_item_roles(*source);
    ASSERT_TRUE(roles.has_value()) << name;
    AggregateCompileState state{project::DesignLimits{}};
    // The state points at the extracted source, which has to outlive its use.
    state.source = &*source;
    state.tolerance = local_scalar::sheet_tolerance(source->sheet_unit_class);
    ASSERT_TRUE(state.begin(nets).has_value()) << name;
    const auto done =
        compile_local_aggregate_stages(state, nets, *roles, *roots, scalar->port_segments, definitions->definitions);
    ASSERT_TRUE(done.has_value()) << name << ": " << done.error().structured();
    EXPECT_GE(nets.size(), scalar_nets) << name;
    ++sheets;
  }
  // With an empty folder the loop would not run at all, and this count is what fails then.
  EXPECT_EQ(sheets, 10u);
}

}  // namespace
}  // namespace norvex::design::internal::local_aggregate
