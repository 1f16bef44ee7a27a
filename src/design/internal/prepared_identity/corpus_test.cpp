/*
 * Builds the source identities of a real project in two ways and expects no coverage gap from
 * either. One test fills the compiled rows, evidence and partition by hand from the extracted
 * hierarchy; the other takes the design and evidence from a finished compile. Both collect the
 * source views in compile order, and the builder uses a logical document's ordinal as the index
 * into those views, so the two must agree on that order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/testing_corpus.hpp"
#include "design/internal/assembly_parts/corpus_compiler_test_support.hpp"
#include "design/internal/assembly_parts/sequencer.hpp"
#include "design/internal/source/loader.hpp"
#include "design/internal/prepared_identity/prepared_identity.hpp"
#include "design/internal/source/native_loader.hpp"

namespace norvex::design::internal::prepared_identity {
namespace {

// The real project's sheets, as the hierarchy extraction places them, get an occurrence
// identity each: every document and sheet symbol of its sources carries a UniqueID of its own.
TEST(PreparedIdentityCorpus, EveryPlacedSheetOfTheRealProjectHasAnOccurrence) {
  const auto root = source::canonicalize_project_root(testing::corpus_project_folder());
  ASSERT_TRUE(root.has_value()) << root.error().structured();
  auto design = source::load_native_project(*root, testing::kCorpusProjectFile, {});
  ASSERT_TRUE(design.has_value()) << design.error().structured();
  const auto extraction = assembly_parts::extract_hierarchy(*design, false);
  ASSERT_TRUE(extraction.has_value()) << extraction.error().structured();

  // Only the fields the identity builder reads here are filled in. A physical document's file name
  // is left out: it serves to name a sheet in a net's gap, and this partition has no nets.
  compiled_design::CompiledDesign compiled;
  for (const auto& document : extraction->logical_hierarchy.documents) {
    compiled_design::CompiledLogicalDocumentRow row;
    row.id = document.logical_document_id;
    row.ordinal = static_cast<std::int64_t>(document.ordinal);
    compiled.logical_documents.push_back(std::move(row));
  }
  // The builder accepts a symbol only when its source_object_id occurs exactly once among the
  // UniqueIDs of the sheet symbols in its logical document.
  for (const auto& symbol : extraction->logical_hierarchy.sheet_symbols) {
    compiled_design::CompiledSheetSymbolRow row;
    row.id = symbol.logical_sheet_symbol_id;
    row.logical_document_id = symbol.logical_document_id;
    row.source_object_id = symbol.source_object_id;
    row.is_repeat = symbol.is_repeat;
    compiled.sheet_symbols.push_back(std::move(row));
  }
  assembly_parts::evidence::PreparedSourceEvidence evidence;
  prepared_parent_interface::TerminalPartitions partition;
  for (const auto& document : extraction->physical_hierarchy.rows.documents) {
    compiled_design::CompiledPhysicalDocumentRow row;
    row.id = document.id;
    row.logical_document_id = document.logical_document_id;
    row.parent_id = document.parent_id;
    row.parent_sheet_symbol_id = document.parent_sheet_symbol_id;
    // A document without a parent takes its occurrence from its UniqueID alone, so it gets no
    // entry; a placed one without an entry would have no occurrence.
    if (document.parent_id) {
      // The optional must hold a value exactly when the placing symbol is a repeat, or the builder
      // refuses the occurrence. Index 0 is a value like any other, not the same as null.
      evidence.channel_indices.emplace(document.id, document.channel_value
                                                        ? std::optional<std::int64_t>(document.channel_index)
                                                        : std::nullopt);
    }
    compiled.physical_documents.push_back(std::move(row));
    // All bodies share the source text "body", so their texts differ by occurrence alone.
    partition.component_sources.push_back({"on " + document.id, document.id, document.logical_document_id, "body", {}});
  }
  // With no documents the checks below would pass as 0 == 0.
  ASSERT_FALSE(compiled.physical_documents.empty());

  const auto views = source::collect_source_views(design->compile_order, *design);
  const auto identities = build_prepared_source_identities(compiled, views, evidence, partition);
  ASSERT_TRUE(identities.has_value()) << identities.error().structured();
  EXPECT_TRUE(identities->coverage_gaps.empty()) << identities->coverage_gaps.front();
  // Two documents that share an occurrence add no gap here: both occurrences are dropped and their
  // bodies become unavailable. Only this count shows the loss.
  EXPECT_EQ(identities->components.size(), compiled.physical_documents.size());
  // The same sources give the same identities.
  EXPECT_EQ(build_prepared_source_identities(compiled, views, evidence, partition).value(), *identities);
}

// The identities over the real project's published design and the evidence its own compile
// recorded have no gap. Its sheets are joined globally, each a top-level document, so none of
// them needs a channel index.
TEST(PreparedIdentityCorpus, TheCompiledProjectResolvesEveryOccurrence) {
  auto compiler = assembly_parts::corpus_compiler();
  ASSERT_TRUE(compiler.has_value()) << compiler.error().structured();
  auto compiled = compiler->compile(false, false);
  ASSERT_TRUE(compiled.has_value()) << compiled.error().structured();
  const compiled_design::CompiledDesign& design = compiled->get();
  const assembly_parts::evidence::PreparedSourceEvidence& evidence = *compiler->prepared_source_evidence();
  std::size_t placed = 0;
  // Counts the sheets entered through a sheet symbol, which are the ones that need a channel
  // index.
  for (const auto& document : design.physical_documents) placed += document.parent_sheet_symbol_id ? 1 : 0;
  EXPECT_EQ(evidence.channel_indices.size(), placed);
  const auto views = source::collect_source_views(compiler->loaded_design()->compile_order,
                                                           *compiler->loaded_design());
  // Documents and occurrences are resolved whatever the partition holds.
  const auto identities = build_prepared_source_identities(design, views, evidence, {});
  ASSERT_TRUE(identities.has_value()) << identities.error().structured();
  // Comparing with an empty list, rather than asking for emptiness, prints the gaps when the test
  // fails.
  EXPECT_EQ(identities->coverage_gaps, std::vector<std::string>{});
}

}  // namespace
}  // namespace norvex::design::internal::prepared_identity
