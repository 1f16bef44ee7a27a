/*
 * Runs the cross-sheet merge of harness definitions on small hand-built sheets. The tests reach it
 * through merged(), which turns a list of sheets into the pointer list the merge takes. Where
 * entry order and nesting matter, entry_names() flattens a definition into strings that can be
 * compared whole.
 */
#include "design/internal/inter_sheet_aggregate/builder_parts/project_definitions.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "design/internal/inter_sheet_aggregate/builder_parts/builder_test_support.hpp"

namespace norvex::design::internal::inter_sheet_aggregate::builder_parts {
namespace {

using local_aggregate::HarnessDefinition;
using testing::harness;

// The pointers refer into `sheets`, which outlives the call because even a temporary argument
// lives to the end of the full expression. A failed merge is recorded as a test failure and then
// yields an empty result, since a function with a return value cannot use ASSERT_TRUE.
ProjectHarnessMerge merged(const std::vector<std::vector<HarnessDefinition>>& sheets) {
  std::vector<const std::vector<HarnessDefinition>*> providers;
  for (const auto& sheet : sheets) providers.push_back(&sheet);
  auto result = merge_project_harness_definitions(providers, {});
  // The streamed error() is evaluated only when the check fails, so a successful result never has
  // its error read.
  EXPECT_TRUE(result.has_value()) << result.error().structured();
  return result.value_or(ProjectHarnessMerge{});
}

std::vector<std::string> entry_names(const local_aggregate::ResolvedHarnessDefinition& d) {
  std::vector<std::string> names;
  for (const auto& e : d.entries) names.push_back(e.name + (e.nested_type ? "->" + *e.nested_type : ""));
  return names;
}

TEST(ProjectHarnessDefinitions, OneDefinitionPerTypeSpelledByTheGreatestSpelling) {
  // Both sheet orders must give the same winner: 'o' (0x6F) is greater than 'O' (0x4F), so "Power"
  // beats "POWER" either way.
  for (const bool reversed : {false, true}) {
    std::vector<std::vector<HarnessDefinition>> sheets{{harness("Power", {{"VCC", "", std::nullopt}}, "p1")},
                                                       {harness("POWER", {{"GND", "", std::nullopt}}, "p2")}};
    if (reversed) std::swap(sheets[0], sheets[1]);
    const ProjectHarnessMerge merge = merged(sheets);
    ASSERT_EQ(merge.project_definitions.size(), 1u);
    EXPECT_EQ(merge.project_definitions[0].type_name, "Power");
    // The source identity follows the winning spelling, not the first sheet.
    EXPECT_EQ(merge.project_definitions[0].source_identity, "p1");
    EXPECT_EQ(merge.project_definitions[0].leaves.size(), 2u);
    ASSERT_EQ(merge.per_provider.size(), 2u);
    // per_provider keeps sheet order, so after the swap the sheet that wrote "Power" sits at index
    // 1.
    EXPECT_EQ(merge.per_provider[reversed ? 1 : 0][0].type_name, "Power");
  }
  // With equal spellings the first sheet's definition supplies the source identity.
  const ProjectHarnessMerge same = merged({{harness("Bus", {}, "first")}, {harness("Bus", {}, "second")}});
  EXPECT_EQ(same.project_definitions[0].source_identity, "first");
}

TEST(ProjectHarnessDefinitions, EntriesMergeByNameAndNestedType) {
  const ProjectHarnessMerge merge = merged({
      {harness("T", {{"A", "", std::nullopt}, {"B", "", std::nullopt}, {"N", "", "X"}}), harness("X", {})},
      {harness("t", {{"a", "", std::nullopt}, {"n", "", "Y"}, {"b", "", std::nullopt}}), harness("Y", {})},
  });
  ASSERT_EQ(merge.project_definitions.size(), 3u);
  // a and b win over A and B and move last; n -> Y stays apart from N -> X.
  EXPECT_EQ(entry_names(merge.project_definitions[0]), (std::vector<std::string>{"N->X", "a", "n->Y", "b"}));
  EXPECT_EQ(merge.project_definitions[0].type_name, "t");
}

TEST(ProjectHarnessDefinitions, EntriesThatWouldNestATypeInItselfAreLeftOut) {
  const ProjectHarnessMerge merge = merged({
      {harness("T", {{"self", "", "t"}, {"down", "", "U"}, {"plain", "", std::nullopt}})},
      {harness("U", {{"back", "", "T"}, {"w", "", std::nullopt}})},
  });
  ASSERT_EQ(merge.project_definitions.size(), 2u);
  // `self` names T in another case and goes. `down` stays, so U's `back` is the entry that would
  // close the loop, and it is dropped from U below.
  EXPECT_EQ(entry_names(merge.project_definitions[0]), (std::vector<std::string>{"down->U", "plain"}));
  EXPECT_EQ(entry_names(merge.project_definitions[1]), (std::vector<std::string>{"w"}));
}

TEST(ProjectHarnessDefinitions, NoProvidersGiveNothing) {
  const ProjectHarnessMerge none = merged({});
  EXPECT_TRUE(none.project_definitions.empty());
  EXPECT_TRUE(none.per_provider.empty());
  // Sheets without definitions still get their own empty list, which keeps per_provider aligned
  // with the sheets.
  const ProjectHarnessMerge empty = merged({{}, {}});
  EXPECT_TRUE(empty.project_definitions.empty());
  EXPECT_EQ(empty.per_provider.size(), 2u);
}

}  // namespace
}  // namespace norvex::design::internal::inter_sheet_aggregate::builder_parts
