/*
 * Runs each entry of the corpus project's Schematics folder through the aggregate chain: opening,
 * ignore preparation, extraction, definition resolution and the connected harness context, then
 * through the harness file analysis. Each stage of the chain works on the result of an earlier
 * one, so a failed stage ends the test with the sheet's name. Totals gathered on the way are
 * checked after the loop.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/testing_corpus.hpp"
#include "design/internal/local_aggregate/connected_context/connected_context.hpp"
#include "design/internal/local_aggregate/extract/aggregate_extraction.hpp"
#include "design/loaded_sources.hpp"
#include "design/internal/local_aggregate/harness_definition/resolution.hpp"
#include "design/internal/source/source_ignore.hpp"
#include "sch/schdoc/schdoc_reader.hpp"

namespace norvex::design::internal::local_aggregate {
namespace {

// Every sheet of the real project gives its aggregate sources, its harness definitions resolve,
// its connected harness context builds and its harness file is written, without an error.
TEST(RealProjectAggregates, EverySheetExtractsResolvesAndConnects) {
  const auto folder = norvex::testing::corpus_project_folder() / "Schematics";
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
  std::uint64_t sheets = 0;
  std::uint64_t items = 0;
  std::uint64_t wires = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    // The folder is not filtered by extension, so an entry that is not a readable schematic fails
    // here.
    auto document = sch::schdoc::open_schdoc(entry.path());
    ASSERT_TRUE(document.has_value()) << name << ": " << document.error().structured();
    auto ignore = source::prepare_source_ignore(*document, {});
    ASSERT_TRUE(ignore.has_value()) << name;
    const source::SourceExtractionContext context{name, &*document, &*ignore};
    // The running count doubles as the document index: the first sheet is document 0.
    auto source = extract_aggregate_source(context, sheets, project::DesignLimits{}.geometric_candidate_tests);
    ASSERT_TRUE(source.has_value()) << name << ": " << source.error().structured();
    auto resolved = resolve_harness_definitions(source->harness_definitions, {});
    ASSERT_TRUE(resolved.has_value()) << name << ": " << resolved.error().structured();
    auto context_built = build_connected_harness_context(*source, resolved->definitions, {}, {});
    ASSERT_TRUE(context_built.has_value()) << name << ": " << context_built.error().structured();
    EXPECT_EQ(context_built->interface_admissions.size(), source->items.size()) << name;
    auto harness_file = analyse_schdoc_harnesses(*document);
    ASSERT_TRUE(harness_file.has_value()) << name << ": " << harness_file.error().structured();
    // The outer result tells of failure, the inner optional whether there is a file; a sheet
    // without definitions must give none.
    EXPECT_EQ(harness_file->has_value(), !source->harness_definitions.empty()) << name;
    ++sheets;
    items += source->items.size();
    wires += source->wires.size();
  }
  // With an empty folder the loop would check nothing and pass, so the count is pinned.
  EXPECT_EQ(sheets, 10u);
  // The sheets name their nets with labels and power ports; they draw no bus or harness.
  EXPECT_GT(items, 500u);
  EXPECT_GT(wires, 800u);
}

}  // namespace
}  // namespace norvex::design::internal::local_aggregate
