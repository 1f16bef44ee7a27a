/*
 * Checks the summary's member names, fallbacks and sums, and the exact edges of the two diagnostic
 * limits. Both tests call the builders directly with small hand-made inputs, so the expected
 * numbers can be worked out by hand.
 */
#include "design/assembly_parts/public_rows/compile_summary.hpp"

#include <gtest/gtest.h>

namespace norvex::design::assembly_parts::public_rows {
namespace {

TEST(CompileSummary, ListsItsMembersByNameWithTheirFixedPolicies) {
  CompileSummaryCounts counts;
  counts.local_connectivity[4] = 7;
  counts.scalar_candidates = 2;
  counts.aggregate_candidates = 3;
  counts.flattened_net_count = 11;
  // Mode code 9 lies outside the five known codes and both ids are absent, which exercises the
  // UNKNOWN and null fallbacks together.
  auto summary = build_compile_summary(std::nullopt, std::nullopt, 9, counts);
  ASSERT_TRUE(summary.has_value()) << summary.error().structured();
  std::vector<std::string> names;
  for (const auto& [name, value] : summary->entries()) names.push_back(name);
  // The expected names are in alphabetical order, not in the order the builder passes them.
  EXPECT_EQ(names, (std::vector<std::string>{"diagnostic_policy", "generator", "hierarchy_mode", "implementation",
                                             "inter_sheet_linking", "local_connectivity", "net_flattening",
                                             "physical_sheet_symbol_count", "status",
                                             "top_level_logical_document_id", "top_level_physical_document_id"}));
  EXPECT_EQ(summary->find("hierarchy_mode")->as_string(), "UNKNOWN");
  EXPECT_EQ(summary->find("implementation")->as_string(), "norvex_skelder");
  EXPECT_TRUE(summary->find("top_level_logical_document_id")->is_null());
  const core::JsonValue& local = *summary->find("local_connectivity");
  // Unlike the top-level map, a nested object keeps the order it was built in: sorted by name,
  // `effective_scope_bridge_document_count` would come first.
  EXPECT_EQ(local.as_object().front().first, "harness_entry_candidate_count");
  EXPECT_EQ(local.find("harness_entry_nearby_label_fallback_count")->as_u64(), std::uint64_t{0});
  // The 2 scalar and 3 aggregate candidates set above.
  EXPECT_EQ(summary->find("inter_sheet_linking")->find("candidate_count")->as_u64(), 5u);
  EXPECT_EQ(summary->find("net_flattening")->find("hierarchy_mode")->as_string(), "UNKNOWN");
}

TEST(CompileDiagnosticRows, AreBoundedByCountAndBytes) {
  const std::vector<DesignDiagnostic> loading{{DiagnosticSeverity::Warning, "ab", "cd", std::nullopt}};
  const std::vector<DesignDiagnostic> first{{DiagnosticSeverity::Error, "e", "f", std::string("g")}};
  const std::vector<DesignDiagnostic> none;
  // The texts weigh 2 + 2 bytes in the first diagnostic and 1 + 1 + 1 in the second, so 2 rows and
  // 7 bytes meet both limits exactly.
  auto rows = build_compile_diagnostic_rows({&loading, &first, &none}, 2, 7);
  ASSERT_TRUE(rows.has_value());
  EXPECT_EQ(rows->size(), 2u);
  EXPECT_EQ(build_compile_diagnostic_rows({&loading, &first, &none}, 1, 7).error().structured(),
            limit_exceeded("compiler_assembly", "diagnostics", 2, 1).structured());
  // One byte less is refused, and the error reports the full 7 bytes against 6.
  EXPECT_EQ(build_compile_diagnostic_rows({&loading, &first, &none}, 2, 6).error().structured(),
            limit_exceeded("compiler_assembly", "diagnostic_bytes", 7, 6).structured());
  // Limits of zero still admit an empty result.
  EXPECT_TRUE(build_compile_diagnostic_rows({&none}, 0, 0)->empty());
}

}  // namespace
}  // namespace norvex::design::assembly_parts::public_rows
