/*
 * Checks that a stable id is a digest of the canonical text of scope, identity, namespace and
 * object type, and that the registry hands out each address once. Fixture pairs a registry with a
 * separate text budget that each allocation charges. A refused duplicate must leave both the
 * budget and the count of its kind as they were. The remaining tests cover the accepted input and
 * the limits on count, depth and length.
 */
#include "design/identity/stable_identity.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace norvex::design::identity {
namespace {

core::JsonValue parse_identity_json(std::string_view text) { return core::parse_json_strict(text).value(); }

// The budget has its own ceiling, independent of the limits passed to the registry, so a test of
// the running total lowers budget.rule.limit instead. The rule names the phase graph_projection,
// yet a refusal during allocation reports graph_identity, as the last test shows.
struct Fixture {
  explicit Fixture(std::string_view scope = R"({"project":"p"})", project::DesignLimits limits = {})
      : registry(StableIdentityRegistry::create(parse_identity_json(scope), limits).value()) {}
  StableIdentityRegistry registry;
  RunningCount budget{CountRule{"graph_projection", "total_generated_string_bytes", "total_generated_string_bytes", 8589934592}};

  // The identity is parsed on each call, so white space in the test's text is gone before anything
  // is digested.
  DesignResult<std::string> allocate(StableIdentityKind kind, std::string_view type, std::string_view identity) {
    return registry.allocate(kind, type, parse_identity_json(identity), budget);
  }
};

// A fixed id is expected, so any change to the canonical text, the digest or the layout of the id
// shows up here.
TEST(StableIdentity, DigestsTheCanonicalIdentityText) {
  Fixture f;
  // The digest of {"design_scope":{"project":"p"},"identity":{"a":1},"namespace":
  // "sch.compiled_schematic_graph.a0","object_type":"sch.page_occurrence"}, 133 bytes.
  EXPECT_EQ(f.allocate(StableIdentityKind::PageOccurrence, "sch.page_occurrence", R"({"a":1})").value(),
            "019fd985-0000-70ac-97ac-cb3f21720874");
  // The charge is the length of the digested text, not the 36 characters of the id.
  EXPECT_EQ(f.budget.used, 133u);
  EXPECT_EQ(f.registry.count(StableIdentityKind::PageOccurrence), 1u);
}

TEST(StableIdentity, EveryIdentityHasTheFixedPrefixAndVariant) {
  Fixture f;
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const std::string id =
        f.allocate(StableIdentityKind::TerminalOccurrence, "sch.terminal_occurrence", "{\"n\":" + std::to_string(i) + "}")
            .value();
    ASSERT_EQ(id.size(), 36u);
    EXPECT_TRUE(id.starts_with("019fd985-0000-7")) << id;
    // Index 19 is the first digit of the fourth group. The values 8, 9, a and b are those whose
    // top two bits are 10, the UUID variant.
    EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;
    EXPECT_EQ(id, [&] { std::string lower = id; for (char& c : lower) c = static_cast<char>(std::tolower(c)); return lower; }());
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 200u);
}

// Thousands of entries make the registry grow, and each earlier address must still be found
// afterwards. The second pass spells the same identities with extra spaces, which shows that the
// canonical text is compared and not the input.
TEST(StableIdentity, EveryIdentityHandedOutIsRefusedAgainAfterTheRegistryGrew) {
  Fixture f;
  constexpr int kCount = 3000;
  for (int i = 0; i < kCount; ++i) {
    ASSERT_TRUE(f.allocate(StableIdentityKind::TerminalOccurrence, "sch.terminal_occurrence",
                           "{\"n\":" + std::to_string(i) + "}"));
  }
  // Taken after the first pass, so the refusals that follow must add nothing to it.
  const auto budget = f.budget.used;
  for (int i = 0; i < kCount; ++i) {
    const auto again = f.allocate(StableIdentityKind::TerminalOccurrence, "sch.terminal_occurrence",
                                  "{ \"n\" : " + std::to_string(i) + " }");
    ASSERT_FALSE(again.has_value()) << i;
    EXPECT_NE(again.error().structured().find("duplicate stable schematic identity address"), std::string::npos) << i;
  }
  EXPECT_EQ(f.budget.used, budget);
  EXPECT_EQ(f.registry.count(StableIdentityKind::TerminalOccurrence), static_cast<std::uint64_t>(kCount));
}

TEST(StableIdentity, RefusesASecondAllocationAndChangesNothing) {
  Fixture f;
  ASSERT_TRUE(f.allocate(StableIdentityKind::ComponentOccurrence, "sch.component_occurrence", R"({"u":"U1"})"));
  const auto budget = f.budget.used;
  // The spaces around the type are trimmed before the address is formed, so this is the same
  // address as above.
  const auto again = f.allocate(StableIdentityKind::ComponentOccurrence, " sch.component_occurrence ", R"({"u":"U1"})");
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error().structured(),
            R"(Contract { schema: "sch.compiled_schematic_graph.a0", reason: "duplicate stable schematic identity address" })");
  EXPECT_EQ(f.budget.used, budget);
  EXPECT_EQ(f.registry.count(StableIdentityKind::ComponentOccurrence), 1u);
}

// The identity {"x":1} stays the same while the type or the scope changes, and each change must
// give another id.
TEST(StableIdentity, TypesAndScopesSeparateIdentities) {
  Fixture a;
  Fixture b(R"({"project":"q"})");
  const auto first = a.allocate(StableIdentityKind::UnitDefinition, "sch.unit_definition", R"({"x":1})").value();
  EXPECT_NE(first, a.allocate(StableIdentityKind::UnitOccurrence, "sch.unit_occurrence", R"({"x":1})").value());
  EXPECT_NE(first, b.allocate(StableIdentityKind::UnitDefinition, "sch.unit_definition", R"({"x":1})").value());
  // A new registry with the scope of `a` gives the same id again, so ids do not depend on what was
  // allocated before. Asking `a` itself would be refused as a duplicate.
  Fixture c;
  EXPECT_EQ(first, c.allocate(StableIdentityKind::UnitDefinition, "\tsch.unit_definition ", R"({"x":1})").value());
}

// The prefix is case-sensitive, which rules out "SCH.unit", and " sch " trims to a text without
// the dot. The other three fail on the identity: an empty object, an array and a string.
TEST(StableIdentity, RefusesBadTypesAndIdentities) {
  Fixture f;
  const std::string contract =
      R"(Contract { schema: "sch.compiled_schematic_graph.a0", reason: "identity requires a sch.* object type and nonempty identity object" })";
  for (const auto& [type, identity] : std::initializer_list<std::pair<const char*, const char*>>{
           {"SCH.unit", R"({"x":1})"}, {" sch ", R"({"x":1})"}, {"sch.x", "{}"}, {"sch.x", "[1]"}, {"sch.x", "\"a\""}}) {
    EXPECT_EQ(f.allocate(StableIdentityKind::UnitDefinition, type, identity).error().structured(), contract) << type;
  }
}

// The limit is inclusive: two components pass and the third reports actual 3. The other two kinds
// then still accept an identity, because the full component count does not apply to them.
TEST(StableIdentity, CountsEachKindAgainstItsOwnLimit) {
  project::DesignLimits limits;
  limits.components = 2;
  Fixture f(R"({"p":1})", limits);
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(f.allocate(StableIdentityKind::ComponentOccurrence, "sch.component_occurrence", "{\"i\":" + std::to_string(i) + "}"));
  }
  EXPECT_EQ(f.allocate(StableIdentityKind::ComponentOccurrence, "sch.component_occurrence", R"({"i":9})").error().structured(),
            R"(LimitExceeded { phase: "graph_identity", resource: "components", actual: 3, limit: 2, source_identity: None })");
  EXPECT_TRUE(f.allocate(StableIdentityKind::UnitDefinition, "sch.unit_definition", R"({"i":9})"));
  EXPECT_TRUE(f.allocate(StableIdentityKind::UnitOccurrence, "sch.unit_occurrence", R"({"i":9})"));
}

TEST(StableIdentity, HoldsDepthLengthAndBudget) {
  project::DesignLimits limits;
  limits.json_recursion_depth = 3;
  Fixture deep(R"({"p":1})", limits);
  // The identity object stands at depth 1: an array in it at 2, a number in that array at 3.
  EXPECT_TRUE(deep.allocate(StableIdentityKind::UnitDefinition, "sch.u", R"({"a":[1]})"));
  // The identity object is at depth 1, the outer array at 2, the inner array at 3 and the number
  // at 4, one above the limit.
  EXPECT_EQ(deep.allocate(StableIdentityKind::UnitDefinition, "sch.u", R"({"a":[[1]]})").error().structured(),
            R"(LimitExceeded { phase: "graph_identity", resource: "json_recursion_depth", actual: 4, limit: 3, source_identity: None })");

  // Both remaining checks use the 133-byte text of the digest test with a ceiling of 132. Here the
  // running total of the budget refuses it.
  Fixture budgeted;
  budgeted.budget.rule.limit = 132;
  EXPECT_EQ(budgeted.allocate(StableIdentityKind::PageOccurrence, "sch.page_occurrence", R"({"a":1})").error().structured(),
            R"(LimitExceeded { phase: "graph_identity", resource: "total_generated_string_bytes", actual: 133, limit: 132, source_identity: None })");
  // The reset removes the depth limit of 3, so only the length of a single text is tested next.
  limits = {};
  limits.generated_string_bytes = 132;
  Fixture short_texts(R"({"project":"p"})", limits);
  EXPECT_EQ(short_texts.allocate(StableIdentityKind::PageOccurrence, "sch.page_occurrence", R"({"a":1})").error().structured(),
            R"(LimitExceeded { phase: "graph_identity", resource: "generated_string_bytes", actual: 133, limit: 132, source_identity: None })");
}

}  // namespace
}  // namespace norvex::design::identity
