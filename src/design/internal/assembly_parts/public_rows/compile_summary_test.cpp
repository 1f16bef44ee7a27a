/*
 * Checks the statistics through their written JSON and the diagnostic rows through their limits.
 * Inputs are chosen so that each expected number can be traced to its source, and the failing
 * cases compare whole structured errors, including the resource name and the totals.
 */
#include "design/internal/assembly_parts/public_rows/compile_summary.hpp"

#include <gtest/gtest.h>

#include "design/internal/budget.hpp"
#include "design/json_documents.hpp"

namespace norvex::design::internal::assembly_parts::public_rows {
namespace {

// Writes the record through the name-order wrapper, so the expected text below lists the top-level
// members alphabetically. A failed write is reported by the expectation, but the bytes so far are
// still returned.
std::string written(const compiled_design::CompileStatistics& stats) {
  auto buffer = json_output::JsonByteVec::growable();
  EXPECT_TRUE(core::json_rows::write_value(buffer, compiled_design::RecordedCompileStatistics(
                                                       core::json_rows::InNameOrder<compiled_design::CompileStatistics>{stats})));
  return buffer.bytes();
}

// Every counter lands in its own member: the record in name order, each group in its own order
// with its fixed policies.
TEST(CompileSummary, WritesEachCounterUnderItsNameWithTheFixedPolicies) {
  CompileSummaryCounts c;
  // Slot k holds k + 1, so a printed number gives its slot away: slot 4 appears as 5 and slot 0 as
  // 1.
  for (std::size_t k = 0; k < c.local_connectivity.size(); ++k) c.local_connectivity[k] = k + 1;
  // The values run on from the 12 of the last slot, so no two counters are equal and a swapped
  // pair would change the text.
  c.scalar_candidates = 13;
  c.scalar_matched = 14;
  c.scalar_unmatched = 15;
  c.aggregate_candidates = 16;
  c.aggregate_matched = 17;
  c.aggregate_unmatched = 18;
  c.harness_candidates = 19;
  c.harness_matched = 20;
  c.harness_endpoint_only = 21;
  c.inter_sheet_link_count = 22;
  c.physical_net_count = 23;
  c.flattened_net_count = 24;
  c.hierarchy_link_merges = 25;
  c.port_merges = 26;
  c.harness_entry_merges = 27;
  c.power_merges = 28;
  c.same_name_merges = 29;
  c.physical_sheet_symbol_count = 30;
  // Code 3 selects GLOBAL, which must then appear twice: at the top level and inside the net
  // flattening group.
  auto stats = build_compile_summary(std::string("L"), std::nullopt, 3, c);
  ASSERT_TRUE(stats.has_value()) << stats.error().structured();
  // Three numbers are sums of a scalar and an aggregate counter: 13 + 16 = 29 candidates, 14 + 17
  // = 31 matched and 15 + 18 = 33 unmatched.
  EXPECT_EQ(written(*stats),
            R"({"diagnostic_policy":{"unresolved_child_links":"error","physical_tree_phase":"logical_hierarchy"},)"
            R"("generator":"norvex_tembly","hierarchy_mode":"GLOBAL","implementation":"norvex_skelder",)"
            R"("inter_sheet_linking":{"candidate_count":29,"matched_count":31,"unmatched_candidate_count":33,)"
            R"("harness_candidate_count":19,"harness_matched_count":20,"harness_endpoint_only_count":21,)"
            R"("mode":"physical_tree_bridge_candidates","unmatched_candidate_policy":"hierarchical_logical_interface_validation"},)"
            R"("local_connectivity":{"harness_entry_candidate_count":5,"harness_entry_matched_count":6,)"
            R"("harness_entry_nearby_label_fallback_count":0,"effective_scope_bridge_document_count":1,)"
            R"("harness_wire_synthetic_net_count":9,"typed_harness_member_synthetic_net_count":8,)"
            R"("sheet_entry_wire_synthetic_net_count":10,"isolated_power_port_synthetic_net_count":4},)"
            R"("net_flattening":{"mode":"transitive_physical_net_closure","hierarchy_mode":"GLOBAL","physical_net_count":23,)"
            R"("inter_sheet_link_count":22,"flattened_net_count":24,"hierarchy_link_merge_count":25,"port_merge_count":26,)"
            R"("harness_entry_merge_count":27,"power_merge_count":28,"same_name_merge_count":29},)"
            R"("physical_sheet_symbol_count":30,"status":"complete","top_level_logical_document_id":"L",)"
            R"("top_level_physical_document_id":null})");
  // One code below the table, the first above it and one further out.
  for (const std::int64_t code : {-1, 5, 9}) {
    EXPECT_EQ(build_compile_summary(std::nullopt, std::nullopt, code, c)->hierarchy_mode, "UNKNOWN") << code;
  }
  // The matched scalar is still 14, so this sum wraps. The candidates still add up to 29, which
  // makes the matched total the first to fail.
  c.aggregate_matched = UINT64_MAX;
  EXPECT_EQ(build_compile_summary(std::nullopt, std::nullopt, 3, c).error().structured(),
            arithmetic_overflow("compiler_assembly", "inter_sheet_matched_count", kCheckedAdd).structured());
}

TEST(CompileDiagnosticRows, AreBoundedByCountAndBytes) {
  // The texts here are 4 bytes long and those of the next list 3, which gives the 7 bytes used as
  // the ceiling below.
  const std::vector<DesignDiagnostic> loading{{DiagnosticSeverity::Warning, "ab", "cd", std::nullopt}};
  const std::vector<DesignDiagnostic> first{{DiagnosticSeverity::Error, "e", "f", std::string("g")}};
  const std::vector<DesignDiagnostic> none;
  // Both ceilings are met exactly, which is allowed. The empty third list adds neither rows nor
  // bytes.
  auto rows = build_compile_diagnostic_rows({&loading, &first, &none}, 2, 7);
  ASSERT_TRUE(rows.has_value());
  EXPECT_EQ(rows->size(), 2u);
  EXPECT_EQ(build_compile_diagnostic_rows({&loading, &first, &none}, 1, 7).error().structured(),
            limit_exceeded("compiler_assembly", "diagnostics", 2, 1).structured());
  // The count fits this time, so the check goes on to the bytes and reports 7 against 6.
  EXPECT_EQ(build_compile_diagnostic_rows({&loading, &first, &none}, 2, 6).error().structured(),
            limit_exceeded("compiler_assembly", "diagnostic_bytes", 7, 6).structured());
  // Ceilings of 0 still accept an empty result, since only a greater number is refused.
  EXPECT_TRUE(build_compile_diagnostic_rows({&none}, 0, 0)->empty());
}

}  // namespace
}  // namespace norvex::design::internal::assembly_parts::public_rows
