/*
 * Checks resolution from compact text: definitions are written as short entry strings and the
 * resulting leaves are rendered back into strings for comparison. The first tests pin the order of
 * leaves and the exact counters, including types that lead back to themselves. The later ones
 * check that limits are validated even without definitions and that an expansion past a ceiling
 * reports the first count beyond it.
 */
#include "design/internal/local_aggregate/harness_definition/resolution.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace norvex::design::internal::local_aggregate {
namespace {

// Entries written "name" or "name:Nested"; identities "<type>/<name>".
HarnessDefinition typed_definition(std::string type, std::initializer_list<std::string> entries) {
  HarnessDefinition d{type, {}, "def:" + type, false};
  for (const std::string& text : entries) {
    HarnessDefinitionEntry entry;
    const auto colon = text.find(':');
    entry.name = text.substr(0, colon);
    // A trailing colon, as in "w:", gives an empty nested type, which is still a nested entry and
    // not a scalar.
    if (colon != std::string::npos) entry.nested_type = text.substr(colon + 1);
    entry.source_identity = type + "/" + entry.name;
    d.entries.push_back(std::move(entry));
  }
  return d;
}

// A leaf as "step>step>...=member#index@identity", each step "entry(type)".
std::vector<std::string> leaves(const ResolvedHarnessDefinition& d) {
  std::vector<std::string> out;
  for (const auto& leaf : d.leaves) {
    std::string text;
    for (const auto& step : leaf.path) text += (text.empty() ? "" : ">") + step.entry_name + "(" + step.definition_type + ")";
    if (leaf.member_name) text += "=" + *leaf.member_name;
    if (leaf.member_index) text += "#" + std::to_string(*leaf.member_index);
    out.push_back(text + "@" + leaf.source_identity);
  }
  return out;
}

HarnessResolution resolve(const std::vector<HarnessDefinition>& definitions, const project::DesignLimits& limits = {}) {
  auto out = resolve_harness_definitions(definitions, limits);
  // The error text is only evaluated when the expectation fails, so reading `error()` here does
  // not touch a successful result.
  EXPECT_TRUE(out.has_value()) << out.error().structured();
  return out.value_or(HarnessResolution{});
}

TEST(HarnessResolution, BusEntriesGiveOneLeafPerMemberInTheirOrder) {
  const auto r = resolve({typed_definition("A", {"GND", "D[1..0]"})});
  ASSERT_EQ(r.definitions.size(), 1u);
  EXPECT_EQ(leaves(r.definitions[0]),
            (std::vector<std::string>{"GND(A)@A/GND", "D[1..0](A)=D1#0@A/D[1..0]", "D[1..0](A)=D0#1@A/D[1..0]"}));
  EXPECT_EQ(r.counters.leaf_count, 3u);
  EXPECT_EQ(r.counters.bus_member_count, 2u);
  EXPECT_EQ(r.counters.nested_type_visits, 0u);
  // Type and identity, the entries' texts, then per leaf its two step texts, member names and
  // identity.
  const std::uint64_t own = 1 + 5 + (3 + 5) + (7 + 9);
  const std::uint64_t leaf_texts = (3 + 1 + 5) + 2 * (7 + 1 + 2 + 9);
  EXPECT_EQ(r.counters.string_bytes, own + leaf_texts);
}

TEST(HarnessResolution, NestedTypesAreWalkedUnlessTheyLeadBack) {
  // The lower-case b must find B. Nowhere and the empty type have no definition, so z and w add
  // visits but no leaves, and from B the way through A gives nothing because x leads back to B.
  const auto r = resolve({typed_definition("A", {"x:b", "z:Nowhere", "w:"}), typed_definition("B", {"y", "back:A", "self:B"})});
  ASSERT_EQ(r.definitions.size(), 2u);
  EXPECT_EQ(leaves(r.definitions[0]), (std::vector<std::string>{"x(A)>y(B)@B/y"}));
  EXPECT_EQ(leaves(r.definitions[1]), (std::vector<std::string>{"y(B)@B/y"}));
  // A: x, z, w, then B's back and self; B: back, self, then A's x (whose B leads back), z, w.
  EXPECT_EQ(r.counters.nested_type_visits, 10u);

  const auto twice = resolve({typed_definition("A", {"p:B", "q:B"}), typed_definition("B", {"y"})});
  EXPECT_EQ(leaves(twice.definitions[0]), (std::vector<std::string>{"p(A)>y(B)@B/y", "q(A)>y(B)@B/y"}));
  // The two spellings differ only in case and so form one type.
  EXPECT_TRUE(resolve({typed_definition("Cable", {}), typed_definition("CABLE", {})}).definitions[0].leaves.empty());
  EXPECT_EQ(resolve({typed_definition("Cable", {}), typed_definition("CABLE", {})}).definitions.size(), 1u);
}

TEST(HarnessResolution, NoDefinitionsStillValidateTheLimits) {
  const auto empty = resolve({});
  EXPECT_TRUE(empty.definitions.empty());
  EXPECT_EQ(empty.counters.string_bytes, 0u);
  project::DesignLimits too_high;
  // One above the highest value accepted for this limit.
  too_high.endpoints = 4000001;
  EXPECT_EQ(resolve_harness_definitions({}, too_high).error().structured(),
            "LimitExceeded { phase: \"limit_validation\", resource: \"endpoints\", actual: 4000001, limit: 4000000, "
            "source_identity: None }");
}

TEST(HarnessResolution, ExpansionBeyondTheCeilingsFailsBeforeItIsBuilt) {
  project::DesignLimits limits;
  limits.total_harness_member_expansions = 4;
  // Reaching a ceiling exactly is allowed: four members pass and the fifth fails, reported as
  // actual 5.
  EXPECT_TRUE(resolve({typed_definition("A", {"D[0..3]"})}, limits).definitions[0].leaves.size() == 4);
  EXPECT_EQ(resolve_harness_definitions({typed_definition("A", {"D[0..4]"})}, limits).error().structured(),
            "LimitExceeded { phase: \"local_aggregate\", resource: \"total_harness_member_expansions\", actual: 5, "
            "limit: 4, source_identity: None }");

  // A huge range and a diamond of 40 levels (2^40 ways down) end at the ceilings.
  limits.total_harness_member_expansions = 1000;
  limits.total_cross_references = 5000;
  // Fails at leaf 1001, so the two billion members of the range are not gone through.
  EXPECT_EQ(resolve_harness_definitions({typed_definition("X", {"X[0..2000000000]"})}, limits).error().structured(),
            "LimitExceeded { phase: \"local_aggregate\", resource: \"total_harness_member_expansions\", actual: 1001, "
            "limit: 1000, source_identity: None }");
  std::vector<HarnessDefinition> diamond;
  for (int level = 0; level < 40; ++level) {
    const std::string next = "T" + std::to_string(level + 1);
    // Both entries lead to the next level, so each level doubles the ways down.
    diamond.push_back(typed_definition("T" + std::to_string(level), {"l:" + next, "r:" + next}));
  }
  // Copied before T40 is added, so here the last level names a type without a definition: the walk
  // makes no leaves and only the visits can reach a ceiling.
  std::vector<HarnessDefinition> empty_bottom = diamond;
  diamond.push_back(typed_definition("T40", {"s"}));
  // The leaf ceiling is met first, since the first 1001 leaves take only 2034 visits, well under
  // 5000.
  EXPECT_EQ(resolve_harness_definitions(diamond, limits).error().structured(),
            "LimitExceeded { phase: \"local_aggregate\", resource: \"total_harness_member_expansions\", actual: 1001, "
            "limit: 1000, source_identity: None }");
  EXPECT_EQ(resolve_harness_definitions(empty_bottom, limits).error().structured(),
            "LimitExceeded { phase: \"local_aggregate\", resource: \"total_cross_references\", actual: 5001, "
            "limit: 5000, source_identity: None }");
  // Resets the two low ceilings above so that only the text bytes can fail.
  limits = {};
  limits.total_generated_string_bytes = 20;
  // The definition's own texts come to 1 + 5 + 3 + 5 = 14 and the leaf's path to 3 + 1, which
  // makes 18. The leaf's identity of 5 bytes then takes the total to 23.
  EXPECT_EQ(resolve_harness_definitions({typed_definition("A", {"GND"})}, limits).error().structured(),
            "LimitExceeded { phase: \"local_aggregate\", resource: \"total_generated_string_bytes\", actual: 23, "
            "limit: 20, source_identity: None }");
}

}  // namespace
}  // namespace norvex::design::internal::local_aggregate
