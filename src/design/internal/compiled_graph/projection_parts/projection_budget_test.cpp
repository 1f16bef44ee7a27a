/*
 * Checks the string accounting with small rows and limits whose byte counts can be added up by
 * hand. The size tests start from a plain counter, while the charging tests build a state through
 * projection_state, which begins with the 100 header bytes already charged. Steps inside a test
 * build on each other, since a state keeps what earlier charges added and a refused charge must
 * leave it as it was. Errors are compared as their whole structured text, so phase, resource,
 * actual and limit are all pinned.
 */
#include "design/internal/compiled_graph/projection_parts/projection_budget.hpp"

#include <gtest/gtest.h>

#include "design/internal/compiled_graph/projection_parts/projection_test_support.hpp"

namespace norvex::design::internal::compiled_graph::projection_parts {
namespace {

using core::JsonValue;
using testing::projection_state;

// Gives success a text of its own, so one string comparison covers both outcomes and a mismatch
// prints the whole error.
std::string error_text(const DesignResult<void>& r) { return r ? "ok" : r.error().structured(); }

TEST(ProjectionBudget, RowSizesCountTagsTextsListsAndSourceIdentities) {
  json_output::GraphUnitDefinition unit{"U1", "Top", {"P1", "P2"}, {}};
  std::uint64_t size = 0;
  ASSERT_TRUE(add_projection_size(size, unit));
  // The row's constant tag takes 19 bytes, then "U1" 2, "Top" 3 and two pins of 2 each; the empty
  // source identity adds nothing.
  EXPECT_EQ(size, 19u + 2 + 3 + 2 + 2);

  // Integers and booleans add only their names; a list adds the JSON size of its elements.
  const JsonValue list = core::parse_json_strict(R"([null,"ab",{"k":"vvv"},[true]])").value();
  json_output::GraphSourceIdentity identity = json_output::GraphSourceIdentity::from_entries(
      {{"int", json_output::GraphSourceIdentityValue(std::int64_t{7})},
       {"flag", json_output::GraphSourceIdentityValue(true)},
       {"list", json_output::GraphSourceIdentityValue(list.as_array())}});
  size = 0;
  ASSERT_TRUE(add_source_identity_projection_size(size, identity));
  // The names take 3 + 4 + 4. In the list, null and [true] add 0, "ab" adds 2, and the object adds
  // its member name and value, 1 + 3, which makes 6.
  EXPECT_EQ(size, 3u + 4 + 4 + 6);

  // A terminal counts its present optional references only.
  json_output::GraphTerminalOccurrence terminal;
  terminal.id = "T";
  terminal.resolution_diagnostics = {"abc"};
  size = 0;
  ASSERT_TRUE(add_projection_size(size, terminal));
  EXPECT_EQ(size, 23u + 1 + 3);
  terminal.design_net_ref = "NN";
  size = 0;
  ASSERT_TRUE(add_projection_size(size, terminal));
  EXPECT_EQ(size, 23u + 1 + 3 + 2);

  // A local net occurrence counts its name twice, as display and qualified name.
  json_output::GraphLocalNetOccurrence net{std::string(36, 'i'), std::string(36, 'p'), "VCC", "VCC", {"A", "B"}, {}};
  size = 0;
  ASSERT_TRUE(add_projection_size(size, net));
  // The two ids give 72, the name counted twice 6 and the list 2; the remaining 24 are the row's
  // tag.
  EXPECT_EQ(size, 104u);

  // A graph without rows still counts its header.
  EXPECT_EQ(recount_graph_string_bytes(CompiledSchematicGraph{}).value(), 100u);
}

TEST(ProjectionBudget, AChargeMayReachTheCeilingAndAFailedOneChangesNothing) {
  project::DesignLimits limits;
  limits.total_generated_string_bytes = 150;
  GraphProjectionState state = projection_state(limits);
  ASSERT_EQ(state.string_budget.used, 100u);
  // 100 + 51 = 151 is one over the ceiling, while the 50 charged below lands exactly on 150 and
  // passes.
  EXPECT_EQ(error_text(charge_graph_strings(state, 51)),
            R"(LimitExceeded { phase: "compiled_schematic_graph_projection", resource: "total_generated_string_bytes", actual: 151, limit: 150, source_identity: None })");
  EXPECT_EQ(state.string_budget.used, 100u);
  EXPECT_EQ(state.graph_string_bytes, 100u);
  EXPECT_EQ(error_text(charge_graph_strings(state, 50)), "ok");
  EXPECT_EQ(state.graph_string_bytes, 150u);

  // Only the graph's total can overflow here: with the budget back at 0, a charge of 2 is far
  // below the ceiling. The budget must still read 0 afterwards, because neither total is written
  // unless both additions pass.
  state.graph_string_bytes = UINT64_MAX - 1;
  state.string_budget.used = 0;
  EXPECT_EQ(error_text(charge_graph_strings(state, 2)),
            R"(ArithmeticOverflow { phase: "compiled_schematic_graph_projection", resource: "projection_count", operation: "checked_add", source_identity: None })");
  EXPECT_EQ(state.string_budget.used, 0u);
}

TEST(ProjectionBudget, DiagnosticsAreKeptOncePerCodeAndSourceUnderTheirCeilings) {
  compiled_design::CompiledDesign design;
  design.diagnostics.push_back(DesignDiagnostic{DiagnosticSeverity::Error, "c", "mm", std::string("s")});
  project::DesignLimits limits;
  limits.diagnostics = 3;
  // The design's own diagnostic already uses 4 bytes ("c", "mm", "s"), which leaves 20 for the
  // projection's.
  limits.diagnostic_bytes = 4 + 20;
  GraphProjectionState state = projection_state(limits, design);
  EXPECT_EQ(state.prior_diagnostic_count, 1u);
  EXPECT_EQ(state.diagnostic_bytes_total, 4u);

  ASSERT_EQ(error_text(add_projection_diagnostic(state, "code", "message", "")), "ok");
  const auto used = state.string_budget.used;
  // The message is not part of the key, so the first one stays and nothing more is charged.
  ASSERT_EQ(error_text(add_projection_diagnostic(state, "code", "another message", "")), "ok");
  EXPECT_EQ(state.diagnostics.size(), 1u);
  EXPECT_EQ(state.string_budget.used, used);
  EXPECT_EQ(state.diagnostics[0].source_id, std::optional<std::string>(""));
  EXPECT_EQ(state.diagnostics[0].severity, DiagnosticSeverity::Warning);
  EXPECT_EQ(state.diagnostic_bytes_total, 4u + 11);

  // 15 bytes are used and this one needs 4 + 7 + 13 = 24, hence 39. The refusal takes no place in
  // the count, so the next diagnostic still fits as the third.
  EXPECT_EQ(error_text(add_projection_diagnostic(state, "code", "message", "longer source")),
            R"(LimitExceeded { phase: "compiled_schematic_graph_projection", resource: "diagnostic_bytes", actual: 39, limit: 24, source_identity: None })");
  ASSERT_EQ(error_text(add_projection_diagnostic(state, "x", "y", "z")), "ok");
  // Bytes would pass at 18 + 3 = 21, so it is the count, one prior and two added, that refuses the
  // fourth.
  EXPECT_EQ(error_text(add_projection_diagnostic(state, "x", "y", "w")),
            R"(LimitExceeded { phase: "compiled_schematic_graph_projection", resource: "diagnostics", actual: 4, limit: 3, source_identity: None })");
}

TEST(ProjectionBudget, JoinedStringsAreHeldToTheCeilingOnOneText) {
  project::DesignLimits limits;
  limits.generated_string_bytes = 5;
  GraphProjectionState state = projection_state(limits);
  EXPECT_EQ(join_projection_string(state, {"a\\", "b", "c"}, true, "r").value(), "a/bc");
  // The four joined bytes go to the compile's generated text alone; the graph's total stays at the
  // header.
  EXPECT_EQ(state.string_budget.used, 104u);
  EXPECT_EQ(state.graph_string_bytes, 100u);
  const auto refused = join_projection_string(state, {"abc", "def"}, false, "r");
  EXPECT_EQ(refused.error().structured(),
            R"(LimitExceeded { phase: "compiled_schematic_graph_projection", resource: "generated_string_bytes", actual: 6, limit: 5, source_identity: None })");
}

TEST(ProjectionBudget, ARootDocumentSeenAgainIsWalkedUnderItsOwnName) {
  TextMap<std::uint64_t> counts;
  std::vector<std::string> prefixes;
  const auto walk = [&](std::string_view, std::string_view prefix) -> DesignResult<void> {
    prefixes.emplace_back(prefix);
    return {};
  };
  // The path is the first letter only, so "a1" and "a2" share "/a" and the second of them gets its
  // own identifier as prefix.
  const auto path = [](const std::string& document) -> DesignResult<std::string> { return "/" + document.substr(0, 1); };
  for (const std::string document : {"a1", "b1", "a2"}) {
    ASSERT_TRUE(project_root_physical_document(document, document, counts, path, walk));
  }
  EXPECT_EQ(prefixes, (std::vector<std::string>{"", "", "a2"}));
}

}  // namespace
}  // namespace norvex::design::internal::compiled_graph::projection_parts
