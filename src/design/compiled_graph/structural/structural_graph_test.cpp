/*
 * These tests pin down the structural graph's JSON text, its checks and its net walk, with the
 * exact wording of most refusals. Small builders make graphs as plain values, which go either
 * straight to check_structural_graph_c0 or through render_structural_graph_c0_json, which yields
 * the indexed graph that the walk needs. Results are mostly reduced by failure() to one string, so
 * a passing graph and a refused one are compared in the same way. Limits are tried on both sides
 * of their boundary in several tests, so the fixtures' counts matter: adding an instance, a
 * terminal or a member to a shared graph shifts the expected numbers.
 */
#include "design/compiled_graph/structural/structural_graph.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "design/json_output/json_sinks.hpp"

namespace norvex::design::compiled_graph::structural {
namespace {

// With no definition_ref the instance is a leaf: it may own terminals, but no net path can lead
// through it.
StructuralInstance leaf(std::string id) { return {std::move(id), std::nullopt}; }
StructuralInstance composite(std::string id, std::string definition) { return {std::move(id), std::move(definition)}; }
StructuralMember terminal(std::string id) { return StructuralTerminalMember{std::move(id)}; }
// The net is named in the scope of the definition that the instance places, not in that of the
// definition holding this member.
StructuralMember child_net(std::string instance, std::string net) {
  return StructuralChildNetMember{std::move(instance), std::move(net)};
}

// The buffer stops at 1 MiB (1 << 20 bytes). EXPECT_TRUE does not end the test, so after a failed
// write the text gathered so far is still returned and compared.
std::string c0_text(const StructuralGraphC0& graph) {
  json_output::LimitedJsonBuffer buffer(1u << 20);
  EXPECT_TRUE(write_structural_graph_c0(buffer, graph));
  return buffer.bytes();
}

// Success becomes "ok", so one EXPECT_EQ covers both outcomes and prints the real message when an
// expected pass is refused.
std::string failure(const GraphContractResult<IndexedStructuralGraph>& result) {
  return result ? std::string("ok") : result.error().message();
}

// A top definition placing the child "mid" twice (I1, I2); "mid" places "leaf" once (I7).
StructuralGraphC0 two_level_graph() {
  StructuralGraphC0 g;
  g.root_definition_ref = "top";
  g.definitions = {
      {"top", {composite("I2", "mid"), composite("I1", "mid"), leaf("U1")}, {{"t1", "U1"}},
       {{"n", "N", {terminal("t1"), child_net("I2", "m"), child_net("I1", "m")}}}},
      {"mid", {composite("I7", "leaf")}, {{"ta", std::nullopt}}, {{"m", std::nullopt, {terminal("ta"), child_net("I7", "l")}}}},
      {"leaf", {}, {{"z", std::nullopt}}, {{"l", std::nullopt, {terminal("z")}}}},
  };
  return g;
}

TEST(StructuralGraphDocument, WritesMembersInOrderAndLeavesAbsentOnesOut) {
  StructuralGraphC0 g;
  g.root_definition_ref = "d";
  g.definitions = {{"d", {}, {}, {}}};
  // Empty collections are still written as [], while the absent members tested below lose their
  // key altogether.
  EXPECT_EQ(c0_text(g),
            R"({"schema":"norvex_tembly.structural_graph.c0","root_definition_ref":"d","definitions":[{"id":"d","instances":[],"terminals":[],"nets":[]}],"gaps":[]})");

  // Each optional member appears both set and unset here: instance "i" has no definition_ref and
  // "c" has one, terminal "t" has no instance_ref and "u" has one. The net's name is unset, so its
  // object goes straight from id to members.
  g.definitions[0] = {"d", {leaf("i"), composite("c", "d")}, {{"t", std::nullopt}, {"u", "i"}},
                      {{"n", std::nullopt, {terminal("t"), child_net("c", "m")}}}};
  g.gaps = {"note"};
  EXPECT_EQ(c0_text(g),
            R"({"schema":"norvex_tembly.structural_graph.c0","root_definition_ref":"d","definitions":[{"id":"d",)"
            R"("instances":[{"id":"i"},{"id":"c","definition_ref":"d"}],"terminals":[{"id":"t"},{"id":"u","instance_ref":"i"}],)"
            R"("nets":[{"id":"n","members":[{"type":"terminal","terminal_ref":"t"},{"type":"child_net","instance_ref":"c","net_ref":"m"}]}]}],"gaps":["note"]})");
}

TEST(StructuralGraphGate, HoldsTheDocumentToTheInputLimitToTheByte) {
  const StructuralGraphC0 g = two_level_graph();
  project::ContractLimits limits;
  // The ceiling is measured from the graph's own text, so the test keeps its meaning when the
  // fixture or the format changes length.
  limits.max_input_bytes = c0_text(g).size();
  const auto passed = render_structural_graph_c0_json(g, limits);
  // ASSERT rather than EXPECT, because the lines below dereference the result.
  ASSERT_TRUE(passed) << passed.error().message();
  EXPECT_EQ(passed->graph(), g);
  // The index maps an id to its position in definitions: "leaf" is the third entry, hence 2.
  EXPECT_EQ(passed->definition_index().at("leaf"), 2u);

  // One byte under the document's size must be refused, which together with the pass above fixes
  // the limit as inclusive.
  limits.max_input_bytes -= 1;
  EXPECT_EQ(failure(render_structural_graph_c0_json(g, limits)), "input_too_large at <root>: JSON byte limit exceeded");
}

TEST(StructuralGraphGate, RefusesLimitsAboveTheirDefaultsAndAppliesTheStrictReader) {
  project::ContractLimits limits;
  // Callers may lower a limit but not raise it: 129 is above the default, so the limits themselves
  // are refused, whatever the graph holds.
  limits.max_recursion_depth = 129;
  EXPECT_EQ(failure(render_structural_graph_c0_json(two_level_graph(), limits)),
            "invalid_limits at /max_recursion_depth: limit exceeds default");

  limits = {};
  limits.max_string_bytes = 3;  // "norvex_tembly.structural_graph.c0" is longer
  const auto refused = render_structural_graph_c0_json(two_level_graph(), limits);
  // The kind can only be read from a failed result, so the test stops here if the document was
  // accepted.
  ASSERT_FALSE(refused);
  EXPECT_TRUE(std::holds_alternative<GraphContractError::Framing>(refused.error().kind));
}

// The name is only printed when a case fails; the message must match in full.
struct CheckCase {
  const char* name;
  StructuralGraphC0 graph;
  const char* message;
};

TEST(StructuralGraphChecks, RefusesEachBrokenRuleWithItsMessage) {
  // Builds a graph of one definition that is its own root. The id is copied into
  // root_definition_ref before d is moved from; in the other order the root would be read from a
  // moved-from string.
  const auto one = [](StructuralDefinition d) {
    StructuralGraphC0 g;
    g.root_definition_ref = d.id;
    g.definitions = {std::move(d)};
    return g;
  };
  StructuralGraphC0 duplicate_definition = one({"a", {}, {}, {}});
  duplicate_definition.definitions.push_back({"a", {}, {}, {}});
  StructuralGraphC0 no_root = one({"a", {}, {}, {}});
  no_root.root_definition_ref = "b";
  // The cycle runs through two definitions, a to b and back to a, so a check for direct
  // self-instantiation alone would miss it.
  StructuralGraphC0 mutual = one({"a", {composite("i", "b")}, {}, {}});
  mutual.definitions.push_back({"b", {composite("j", "a")}, {}, {}});
  StructuralGraphC0 leaf_path = one({"a", {leaf("i")}, {}, {{"n", std::nullopt, {child_net("i", "m")}}}});
  // Instance "i" resolves to definition b, but b has only net "m", so the lookup of "x" fails at
  // the last step and not on the path.
  StructuralGraphC0 missing_child_net = one({"a", {composite("i", "b")}, {}, {{"n", std::nullopt, {child_net("i", "x")}}}});
  missing_child_net.definitions.push_back({"b", {}, {}, {{"m", std::nullopt, {}}}});

  // Some graphs break more than one rule, so the order of the checks shows in the messages. The
  // "composite owner" graph also instantiates itself, yet the terminal's owner is what gets
  // reported, ahead of the recursion.
  const std::vector<CheckCase> cases = {
      {"duplicate definition", duplicate_definition, "empty or duplicate definition identity"},
      {"empty definition id", one({"", {}, {}, {}}), "empty or duplicate definition identity"},
      {"root", no_root, "root definition unavailable"},
      {"duplicate instance", one({"a", {leaf("i"), leaf("i")}, {}, {}}), "empty or duplicate structural identity"},
      {"empty net id", one({"a", {}, {}, {{"", std::nullopt, {}}}}), "empty or duplicate structural identity"},
      {"child definition", one({"a", {composite("i", "zz")}, {}, {}}), "child definition unavailable"},
      {"terminal owner", one({"a", {}, {{"t", "i"}}, {}}), "terminal owner unavailable"},
      {"composite owner", one({"a", {composite("i", "a")}, {{"t", "i"}}, {}}),
       "physical terminal cannot be owned by a composite instance"},
      {"self instance", one({"a", {composite("i", "a")}, {}, {}}), "recursive definition instantiation"},
      {"mutual instances", mutual, "recursive definition instantiation"},
      {"member terminal", one({"a", {}, {}, {{"n", std::nullopt, {terminal("t")}}}}), "member terminal unavailable"},
      {"leaf instance path", leaf_path, "composite instance path unavailable"},
      {"child net", missing_child_net, "member child net unavailable"},
      {"twice in a net", one({"a", {}, {{"t", std::nullopt}}, {{"n", std::nullopt, {terminal("t"), terminal("t")}}}}),
       "duplicate membership target within net"},
      {"two nets", one({"a", {}, {{"t", std::nullopt}}, {{"n", std::nullopt, {terminal("t")}}, {"m", std::nullopt, {terminal("t")}}}}),
       "terminal belongs to multiple resolved nets"},
  };
  for (const CheckCase& c : cases) {
    EXPECT_EQ(failure(check_structural_graph_c0(c.graph, {})), c.message) << c.name;
  }
  // One id may name an instance, a terminal and a net of one definition.
  EXPECT_EQ(failure(check_structural_graph_c0(one({"a", {leaf("x")}, {{"x", "x"}}, {{"x", std::nullopt, {terminal("x")}}}}), {})),
            "ok");
}

TEST(StructuralGraphChecks, CollectionLimitsComeFirstAndHoldToTheirCeilings) {
  const StructuralGraphC0 g = two_level_graph();  // 3 definitions, 4 instances, 6 members
  struct Ceiling {
    // A pointer to member lets one loop body lower a different limit for each row.
    std::uint64_t project::ContractLimits::*limit;
    std::uint64_t at;
    const char* detail;
  };
  for (const Ceiling& c : {Ceiling{&project::ContractLimits::max_hierarchy_levels, 3, "definition count exceeds hierarchy limit"},
                           Ceiling{&project::ContractLimits::max_components, 4, "instances count exceeds limit"},
                           Ceiling{&project::ContractLimits::max_endpoints, 6, "members count exceeds limit"}}) {
    // Fresh limits in each round keep a lowered ceiling from leaking into the next row.
    project::ContractLimits limits;
    limits.*c.limit = c.at;
    EXPECT_EQ(failure(check_structural_graph_c0(g, limits)), "ok") << c.detail;
    // The exact count passes and one less is refused: with 6 members, a limit of 6 holds and 5
    // does not.
    limits.*c.limit = c.at - 1;
    EXPECT_EQ(failure(check_structural_graph_c0(g, limits)), std::string("collection_limit at /definitions: ") + c.detail);
  }
  StructuralGraphC0 flat;
  flat.root_definition_ref = "d";
  flat.definitions = {{"d", {}, {{"t", std::nullopt}}, {{"n", std::nullopt, {}}, {"m", std::nullopt, {}}}}};
  project::ContractLimits nets;
  nets.max_nets = 1;
  EXPECT_EQ(failure(check_structural_graph_c0(flat, nets)), "collection_limit at /definitions: nets count exceeds limit");
  // Two nets now fit, which leaves the single terminal against a ceiling of 0 as the only excess.
  nets.max_nets = 2;
  nets.max_terminals = 0;
  EXPECT_EQ(failure(check_structural_graph_c0(flat, nets)), "collection_limit at /definitions: terminals count exceeds limit");

  // The limit is tested before the duplicate identities are.
  StructuralGraphC0 duplicates = g;
  // The copy makes four definitions against a ceiling of 3 without nesting any deeper, so it is
  // the number of definitions that is counted.
  duplicates.definitions.push_back(duplicates.definitions[0]);
  project::ContractLimits limits;
  limits.max_hierarchy_levels = 3;
  EXPECT_EQ(failure(check_structural_graph_c0(duplicates, limits)),
            "collection_limit at /definitions: definition count exceeds hierarchy limit");
}

// Definition p has 1 terminal of its own and places c, with 3, twice: 1 + 2 * 3 = 7. Only 4
// terminals are declared, so a ceiling of 6 passes the plain collection count and is refused by
// the expanded one, which has a message of its own.
TEST(StructuralGraphChecks, ExpandedCountsAddEveryInstanceOfASharedChild) {
  StructuralGraphC0 g;
  g.root_definition_ref = "p";
  g.definitions = {{"p", {composite("i1", "c"), composite("i2", "c")}, {{"own", std::nullopt}}, {}},
                   {"c", {}, {{"a", std::nullopt}, {"b", std::nullopt}, {"d", std::nullopt}}, {}}};
  project::ContractLimits limits;
  limits.max_terminals = 7;
  EXPECT_EQ(failure(check_structural_graph_c0(g, limits)), "ok");
  limits.max_terminals = 6;
  EXPECT_EQ(failure(check_structural_graph_c0(g, limits)), "expanded terminals count exceeds limit");
}

// Depth counts the steps from one definition to the next, not the definitions: A to B to C to D is
// 3 steps over 4 definitions, so 3 passes and 2 does not.
TEST(StructuralGraphChecks, InstantiationDepthIsHeldToItsCeiling) {
  StructuralGraphC0 g;
  g.root_definition_ref = "A";
  g.definitions = {{"A", {composite("i", "B")}, {}, {}},
                   {"B", {composite("i", "C")}, {}, {}},
                   {"C", {composite("i", "D")}, {}, {}},
                   {"D", {}, {}, {}}};
  project::ContractLimits limits;
  limits.max_recursion_depth = 2;
  EXPECT_EQ(failure(check_structural_graph_c0(g, limits)), "definition instantiation depth exceeds limit");
  limits.max_recursion_depth = 3;
  EXPECT_EQ(failure(check_structural_graph_c0(g, limits)), "ok");
}

TEST(StructuralNetWalk, ListsEachTerminalOncePerInstancePathInPathOrder) {
  const auto indexed = render_structural_graph_c0_json(two_level_graph(), {});
  ASSERT_TRUE(indexed) << indexed.error().message();
  const auto reached = collect_instantiated_net_terminals(*indexed, "top", "n");
  ASSERT_TRUE(reached) << reached.error().message();
  using P = std::vector<std::string>;
  // The net reaches t1 in the top itself, then "ta" and "z" under each placement of "mid", 1 + 2 *
  // 2 = 5 rows. The top lists I2 before I1, but the rows come sorted by path, and a path precedes
  // those that extend it.
  EXPECT_EQ(*reached, (std::vector<InstantiatedTerminal>{{P{}, "t1"},
                                                         {P{"I1"}, "ta"},
                                                         {P{"I1", "I7"}, "z"},
                                                         {P{"I2"}, "ta"},
                                                         {P{"I2", "I7"}, "z"}}));

  EXPECT_EQ(collect_instantiated_net_terminals(*indexed, "top", "q").error().message(),
            "net unavailable in definition scope");
  EXPECT_EQ(collect_instantiated_net_terminals(*indexed, "nowhere", "n").error().message(),
            "definition scope unavailable");
  // U1 exists but is a leaf, so it has no definition to resolve to.
  EXPECT_EQ(resolve_composite_instance(indexed->graph().definitions[0].instances, "U1").error().message(),
            "composite instance path unavailable");
  EXPECT_EQ(resolve_composite_instance(indexed->graph().definitions[0].instances, "I1").value(), "mid");
}

}  // namespace
}  // namespace norvex::design::compiled_graph::structural
