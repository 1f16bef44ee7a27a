/*
 * Checks the hierarchy extraction by running it whole, one step at a time, and through its
 * gathering and document-building functions alone. Three of the tests work in memory: two share a
 * small parent and child design, and one starts from bare source records. The last loads a project
 * from disk, so it also depends on the corpus folder. Expected values such as
 * "logical:0:parent.SchDoc" encode the compile order, so reordering the fixture's documents
 * changes them.
 */
#include "design/internal/assembly_parts/hierarchy_extraction.hpp"
#include "design/internal/assembly_parts/compiler.hpp"
#include "design/internal/assembly_parts/sequencer.hpp"

#include <gtest/gtest.h>

#include "core/testing_corpus.hpp"
#include "design/internal/local_aggregate/extract/aggregate_test_support.hpp"
#include "design/internal/source/native_loader.hpp"

namespace norvex::design::internal::assembly_parts {
namespace {

using local_aggregate::testing::Mils;
using local_aggregate::testing::SheetAuthor;

// Takes the documents by value so that each can be moved into the design; only the names are
// copied. No project is set, which is what sends the extraction to its default options.
source::LoadedDesign loaded(std::vector<std::pair<std::string, sch::schdoc::SchDocument>> documents) {
  source::LoadedDesign design;
  for (std::size_t i = 0; i < documents.size(); ++i) {
    design.schematic_sources.push_back({documents[i].first, std::move(documents[i].second), {}});
    // Entries of the compile order are indexes into the schematic sources, so both lists grow
    // together and the compile order equals the argument order.
    design.compile_order.push_back(i);
  }
  // Mode 3 is the one the extraction reports as "GLOBAL", and the net scope expected below follows
  // from it.
  design.effective_hierarchy_mode = 3;
  return design;
}

// A parent sheet placing one child three times, the third placement under a compile mask.
source::LoadedDesign parent_and_child() {
  SheetAuthor parent;
  // The returned index ties the sheet entry below to this symbol, so only SYM1 has an entry.
  const std::size_t symbol = parent.sheet_symbol(Mils{1000, 1000}, 400, 300, "SYM1", "child.SchDoc");
  parent.sheet_entry(symbol, "CLK", 0, 1);
  parent.sheet_symbol(Mils{3000, 1000}, 400, 300, "SYM2", "child.SchDoc");
  parent.sheet_symbol(Mils{5000, 1000}, 400, 300, std::nullopt, "child.SchDoc");  // third record, no uid
  // The mask spans x 4900 to 6000 and y 0 to 2000, so the symbol at (5000, 1000) falls inside it
  // while those at x 1000 and 3000 stay to its left.
  parent.compile_mask(Mils{4900, 0}, Mils{6000, 2000});
  SheetAuthor child;
  // Has the same name as the entry on SYM1, giving the check of sheet entries against child ports
  // a matching pair.
  child.port("CLK", Mils{100, 100}, 50, false);
  return loaded({{"parent.SchDoc", parent.document()}, {"child.SchDoc", child.document()}});
}

TEST(HierarchyExtraction, SingleSheetsWithoutProjectTakeTheDefaultOptions) {
  const source::LoadedDesign design = parent_and_child();

  // Gathering marks a masked symbol but keeps it, so all three are still here; the logical
  // hierarchy further down holds two.
  const auto sources = gather_logical_document_sources(design).value();
  ASSERT_EQ(sources[0].sheet_symbols.size(), 3u);
  // Without a uid the symbol is identified by its zero-based place among the sheet symbols, so the
  // third becomes 2.
  EXPECT_EQ(sources[0].sheet_symbols[2].source_object_id, "sheet_symbol:2");
  EXPECT_TRUE(sources[0].sheet_symbols[2].compile_masked);
  EXPECT_FALSE(sources[0].sheet_symbols[0].compile_masked);
  EXPECT_EQ(sources[0].sheet_symbols[0].source_position.entry_count, 1u);

  const HierarchyExtraction extraction = extract_hierarchy(design, true).value();
  EXPECT_EQ(extraction.options->effective_hierarchy_mode, "GLOBAL");
  EXPECT_TRUE(extraction.options->allow_device_sheet_editing);
  EXPECT_EQ(extraction.annotation_state->status, "absent");
  ASSERT_EQ(extraction.logical_hierarchy.documents.size(), 2u);
  EXPECT_EQ(extraction.logical_hierarchy.documents[0].logical_document_id, "logical:0:parent.SchDoc");
  EXPECT_EQ(extraction.logical_hierarchy.sheet_symbols.size(), 2u);  // the masked symbol takes no part
  EXPECT_EQ(extraction.logical_hierarchy.top_level_document_id, "logical:0:parent.SchDoc");
  EXPECT_FALSE(extraction.physical_hierarchy.rows.documents.empty());
  // Counted per logical document, not per placement: the child is placed more than once but
  // contributes one entry.
  EXPECT_EQ(extraction.sheet_inputs.size(), 2u);
  EXPECT_EQ(extraction.multipart_designators.local_multipart_designators.size(), 2u);
  // Both the net scope and the scope inside it may be empty, so both are tested before the next
  // line dereferences them.
  ASSERT_TRUE(extraction.net_scope && extraction.net_scope->scope);
  EXPECT_EQ(*extraction.net_scope->scope, EffectiveNetScope::Global);
  EXPECT_TRUE(extraction.aggregate_model.has_value());
  EXPECT_EQ(extraction.local_compile.documents.size(), 2u);
}

// The sequencer's extraction steps run one at a time, each on the state the one before left,
// give what the extraction run as a whole gives: nothing of a step lives outside the state.
TEST(HierarchyExtraction, StepsRunOneAtATimeGiveTheWholeExtraction) {
  // The switch must be the same false here and in the stepped run, or the two would be compared
  // under different options.
  const HierarchyExtraction whole = extract_hierarchy(parent_and_child(), false).value();
  const Compiler compiler = Compiler::from_loader(parent_and_child()).value();
  CompileState state;
  // Relies on the extraction steps being numbered from 1 up to ComponentPaths without gaps. A step
  // inserted between them is picked up by itself, but one placed after ComponentPaths would not
  // run here.
  for (std::size_t n = 1; n <= static_cast<std::size_t>(CompileStep::ComponentPaths); ++n) {
    const auto step = static_cast<CompileStep>(n);
    auto ran = run_compile_step(step, compiler, false, state);
    // Stops at the first failed step, because later steps read what this one should have left in
    // the state.
    ASSERT_TRUE(ran.has_value()) << compile_step_stage(step) << ": " << ran.error().structured();
  }
  const HierarchyExtraction& stepped = state.extraction;
  ASSERT_TRUE(stepped.options && stepped.annotation_state);
  EXPECT_EQ(stepped.options->effective_hierarchy_mode, whole.options->effective_hierarchy_mode);
  EXPECT_EQ(stepped.annotation_state->status, whole.annotation_state->status);
  // Sizes are asserted rather than expected, since the loop indexes both lists by the length of
  // one; the same holds for the physical documents and component rows.
  ASSERT_EQ(stepped.logical_hierarchy.documents.size(), whole.logical_hierarchy.documents.size());
  for (std::size_t i = 0; i < whole.logical_hierarchy.documents.size(); ++i) {
    EXPECT_EQ(stepped.logical_hierarchy.documents[i].logical_document_id,
              whole.logical_hierarchy.documents[i].logical_document_id);
  }
  EXPECT_EQ(stepped.logical_hierarchy.sheet_symbols.size(), whole.logical_hierarchy.sheet_symbols.size());
  EXPECT_EQ(stepped.logical_hierarchy.top_level_document_id, whole.logical_hierarchy.top_level_document_id);
  ASSERT_EQ(stepped.physical_hierarchy.rows.documents.size(), whole.physical_hierarchy.rows.documents.size());
  for (std::size_t i = 0; i < whole.physical_hierarchy.rows.documents.size(); ++i) {
    EXPECT_EQ(stepped.physical_hierarchy.rows.documents[i].id, whole.physical_hierarchy.rows.documents[i].id);
  }
  EXPECT_EQ(stepped.sheet_inputs.size(), whole.sheet_inputs.size());
  EXPECT_EQ(stepped.multipart_designators.local_multipart_designators.size(),
            whole.multipart_designators.local_multipart_designators.size());
  ASSERT_TRUE(stepped.aggregate_model && stepped.net_scope && stepped.net_scope->scope);
  EXPECT_EQ(*stepped.net_scope->scope, *whole.net_scope->scope);
  EXPECT_EQ(stepped.local_compile.logical_net_counts, whole.local_compile.logical_net_counts);
  ASSERT_EQ(stepped.component_paths.component_occurrence_rows.size(), whole.component_paths.component_occurrence_rows.size());
  for (std::size_t i = 0; i < whole.component_paths.component_occurrence_rows.size(); ++i) {
    EXPECT_EQ(stepped.component_paths.component_occurrence_rows[i].component_id,
              whole.component_paths.component_occurrence_rows[i].component_id);
  }
  EXPECT_EQ(stepped.limits.generated_string_bytes, whole.limits.generated_string_bytes);
}

TEST(HierarchyExtraction, LogicalDocumentIdentifiersAreChargedBeforeTheyAreMade) {
  // Only the first of the thirteen sources gets a name; the rest keep their defaults to exercise
  // the fallback name.
  std::vector<LogicalDocumentSource> sources(13);
  sources[0].source_path = "A.SchDoc";
  sources[0].file_name = "A.SchDoc";
  logical_hierarchy::LogicalCounts counts;
  const auto records = build_logical_documents(sources, counts).value();
  EXPECT_EQ(records.documents[0].logical_document_id, "logical:0:A.SchDoc");
  // A source without a file name is called "document" plus its index, so index 12 appears twice in
  // the identifier.
  EXPECT_EQ(records.documents[12].logical_document_id, "logical:12:document12");
  EXPECT_EQ(records.keys[0].file_stem_key, "A");

  project::DesignLimits limits;
  // "logical:0:A.SchDoc" has 18 characters: 8 for "logical:", 2 for "0:" and 8 for the file name.
  // A limit of 17 therefore fails on the very first document, by one byte.
  limits.generated_string_bytes = 17;
  logical_hierarchy::LogicalCounts tight(limits);
  // The error carries the size that was needed, 18, followed by the limit, 17.
  EXPECT_EQ(build_logical_documents(sources, tight).error().structured(),
            limit_exceeded("logical_hierarchy", "logical_document_id", 18, 17).structured());
}

TEST(HierarchyExtraction, RealProjectOpensItsCompile) {
  const auto root = source::canonicalize_project_root(testing::corpus_project_folder());
  // Each stage is asserted before its result is dereferenced, and the structured error is printed
  // so that a failure shows which stage broke.
  ASSERT_TRUE(root.has_value()) << root.error().structured();
  auto design = source::load_native_project(*root, testing::kCorpusProjectFile, {});
  ASSERT_TRUE(design.has_value()) << design.error().structured();
  const auto extraction = extract_hierarchy(*design, false);
  ASSERT_TRUE(extraction.has_value()) << extraction.error().structured();
  EXPECT_EQ(extraction->logical_hierarchy.documents.size(), 10u);
  EXPECT_TRUE(extraction->logical_hierarchy.top_level_document_id.has_value());
  // Only a lower bound, unlike the exact counts around it: the physical documents are not held to
  // one per logical document.
  EXPECT_GE(extraction->physical_hierarchy.rows.documents.size(), 10u);
  EXPECT_EQ(extraction->sheet_inputs.size(), 10u);
  EXPECT_EQ(extraction->local_compile.documents.size(), 10u);
}

}  // namespace
}  // namespace norvex::design::internal::assembly_parts
