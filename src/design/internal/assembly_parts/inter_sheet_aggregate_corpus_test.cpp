#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/testing_corpus.hpp"
#include "design/internal/assembly_parts/sequencer.hpp"
#include "design/internal/assembly_parts/interface_sheet_symbols.hpp"
#include "design/internal/inter_sheet_aggregate/builder_parts/aggregate_builder.hpp"
#include "design/internal/inter_sheet_scalar/validation/interface_validation.hpp"
#include "design/internal/source/native_loader.hpp"

namespace norvex::design::internal::inter_sheet_aggregate {
namespace {

// The real project's hierarchy goes through the interface check in every scope and through the
// aggregate builder, without an error: its sheet symbols, placements and sheets as the
// hierarchy extraction reads them.
TEST(RealProjectInterSheet, InterfaceAndAggregateModelBuild) {
  const auto root = source::canonicalize_project_root(norvex::testing::corpus_project_folder());
  ASSERT_TRUE(root.has_value()) << root.error().structured();
  auto design = source::load_native_project(*root, norvex::testing::kCorpusProjectFile, {});
  ASSERT_TRUE(design.has_value()) << design.error().structured();
  const auto extraction = assembly_parts::extract_hierarchy(*design, false);
  ASSERT_TRUE(extraction.has_value()) << extraction.error().structured();
  const auto& logical = extraction->logical_hierarchy;
  const auto& physical = extraction->physical_hierarchy.rows;
  ASSERT_EQ(extraction->sheet_inputs.size(), logical.documents.size());

  auto interface = assembly_parts::collect_interface_sheet_symbols(logical, extraction->sheet_inputs);
  ASSERT_TRUE(interface.has_value()) << interface.error().structured();
  for (const std::uint64_t mode : {1u, 2u, 3u, 4u}) {
    auto resolved = inter_sheet_scalar::validation::resolve_effective_net_scope(physical, *interface, mode, {});
    ASSERT_TRUE(resolved.has_value()) << mode << ": " << resolved.error().structured();
    for (const DesignDiagnostic& diagnostic : resolved->validation.diagnostics) {
      EXPECT_EQ(diagnostic.severity, DiagnosticSeverity::Error) << diagnostic.message;
    }
  }

  std::vector<builder_parts::AggregateSheet> sheets;
  for (std::size_t i = 0; i < logical.documents.size(); ++i) {
    sheets.push_back({logical.documents[i].logical_document_id, &extraction->sheet_inputs[i].local_aggregate_source});
  }
  auto model = builder_parts::build_inter_sheet_aggregate(logical.sheet_symbols, physical, sheets, {});
  ASSERT_TRUE(model.has_value()) << model.error().structured();
  // The ten sheets lie side by side, placed by no sheet symbol, and draw no harness.
  EXPECT_TRUE(model->harness_relations.empty());
  EXPECT_TRUE(model->harness_repeat_bindings.empty());
}

}  // namespace
}  // namespace norvex::design::internal::inter_sheet_aggregate
