/*
 * Composes small boards in memory and checks the structural graph, the nets given to pins and the
 * net positions that come back. Most cases take one fixture, adjust it and call compose_boards;
 * the last goes through compose_system with checked structural graphs. Expected net ids are
 * written out as literals, so a change in how ids are derived fails here. The limit case reaches a
 * million nets by naming one graph many times.
 */
#include "multiboard/system/composition.hpp"
#include "multiboard/project/system_records.hpp"
#include "design/internal/compiled_graph/structural/structural_graph.hpp"

#include <gtest/gtest.h>

namespace norvex::multiboard::system {
namespace {

using design::internal::compiled_graph::StructuralDefinition;
using design::internal::compiled_graph::StructuralGraphC0;
using design::internal::json_output::StructuralChildNetMember;
using design::internal::json_output::StructuralMember;
using design::internal::json_output::StructuralNet;
using project::ObjectId;

// The one definition's id is also the root id, so composition can find the board's root. Nets
// start with no name and no members.
StructuralGraphC0 board(std::string root, std::vector<std::string> nets) {
  StructuralDefinition definition;
  definition.id = root;
  for (auto& net : nets) definition.nets.push_back(StructuralNet{std::move(net), std::nullopt, {}});
  return StructuralGraphC0{root, {std::move(definition)}, {}};
}

ObjectId pin_id(std::int32_t n) { return {"sys", {n}}; }

// The key is the pin id's text, the form in which composition matches an endpoint to a graph pin.
// A null net makes an endpoint that binds nothing.
project::SystemEndpoint bound(std::int32_t pin, std::string instance, std::optional<std::string> net) {
  project::SystemEndpoint endpoint;
  endpoint.pin_key = mbsdoc::format_object_id(pin_id(pin));
  endpoint.instance_id = std::move(instance);
  endpoint.join = design::EndpointResolution{"", "", "", "T", std::move(net), std::nullopt, {}};
  return endpoint;
}

project::NetGraphPin graph_pin(std::int32_t n) {
  project::NetGraphPin pin;
  pin.pin_id = pin_id(n);
  return pin;
}

// Reduces a net to pairs of instance and board net in stored order. std::get throws on a member of
// another kind, so a net holding one fails the test.
std::vector<std::pair<std::string, std::string>> members_of(const StructuralNet& net) {
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const StructuralMember& member : net.members) {
    const auto& child = std::get<StructuralChildNetMember>(member);
    pairs.emplace_back(child.instance_ref, child.net_ref);
  }
  return pairs;
}

// Two boards with one instance each. The boards list points at a and b of this object, and a copy
// keeps pointing at the source's graphs, so the source must outlive the copy.
struct Example {
  StructuralGraphC0 a = board("alpha", {"sda", "gnd"});
  StructuralGraphC0 b = board("beta", {"scl"});
  std::vector<ComposedBoard> boards{{"alpha", &a}, {"beta", &b}};
  std::vector<project::SystemInstance> instances{{"left", "sys\\1", 0}, {"right", "sys\\2", 1}};
  project::SystemNetGraph graph;
  std::vector<project::SystemEndpoint> endpoints{bound(10, "left", "sda"), bound(20, "right", "scl")};

  Example() {
    graph.pins = {graph_pin(10), graph_pin(20), graph_pin(30)};
    // Pins 10 and 20 share a link, so left/sda and right/scl become one net. Pin 30 is alone on
    // its link and has no endpoint until a test adds one.
    graph.links = {project::NetGraphLink{{"sys", {99}}, {pin_id(10), pin_id(20)}, std::nullopt, 1, {}, {}},
                   project::NetGraphLink{{"sys", {98}}, {pin_id(30)}, std::nullopt, 1, {}, {}}};
  }
};

TEST(SystemComposition, TwoBoardsJoinedByALink) {
  Example example;
  const project::ChildNetKey sda_key{{"sys", {1}}, "A/A.PrjPcb", "sda"};
  const project::ChildNetKey scl_key{{"sys", {2}}, "B/B.PrjPcb", "scl"};
  project::ClosedNet closed;
  // The pins are in reverse, scl_key is repeated, and the closed net itself is listed twice. The
  // result must still hold one joined net, with each board net key once in first-seen order:
  // scl_key, then sda_key.
  closed.pins = {pin_id(20), pin_id(10)};
  closed.child_net_keys = {scl_key, sda_key, scl_key};
  example.graph.nets = {closed, closed};
  const auto composed =
      compose_boards(example.graph, example.boards, example.instances, example.endpoints, {"gap one", "gap one"});
  ASSERT_TRUE(composed) << composed.error().message();
  const StructuralGraphC0& graph = composed->structural_graph;
  EXPECT_EQ(graph.root_definition_ref, "system");
  ASSERT_EQ(graph.definitions.size(), 3u);
  EXPECT_EQ(graph.definitions[1].id, "alpha");
  EXPECT_EQ(graph.definitions[2].id, "beta");
  // Gap texts pass through as given, repeats included.
  EXPECT_EQ(graph.gaps, (std::vector<std::string>{"gap one", "gap one"}));
  const StructuralDefinition& system = graph.definitions[0];
  ASSERT_EQ(system.instances.size(), 2u);
  EXPECT_EQ(system.instances[0].id, "left");
  EXPECT_EQ(system.instances[0].definition_ref, "alpha");
  EXPECT_EQ(system.instances[1].definition_ref, "beta");
  ASSERT_EQ(system.nets.size(), 2u);
  const std::string joined = "47d05b62-5656-5410-bf95-d80c9597f012";
  const std::string single = "a14f46b8-6389-5574-a65f-2fdb35866102";
  EXPECT_EQ(system.nets[0].id, joined);
  EXPECT_EQ(members_of(system.nets[0]),
            (std::vector<std::pair<std::string, std::string>>{{"left", "sda"}, {"right", "scl"}}));
  EXPECT_EQ(system.nets[1].id, single);
  EXPECT_EQ(members_of(system.nets[1]), (std::vector<std::pair<std::string, std::string>>{{"left", "gnd"}}));
  EXPECT_FALSE(system.nets[0].name);
  EXPECT_EQ(composed->pin_nets, core::SortedNameMap<std::string>::from_entries({{"sys\\10", joined}, {"sys\\20", joined}}));
  // The gnd net has no closed net, yet its id is present with an empty list, so a lookup by system
  // net id finds a row for both nets.
  EXPECT_EQ(composed->net_board_nets,
            core::SortedNameMap<std::vector<project::ChildNetKey>>::from_entries({{joined, {scl_key, sda_key}}, {single, {}}}));
}

TEST(SystemComposition, OrderOfEndpointsNeverChangesIdsOrMembers) {
  Example example;
  // A third endpoint on the same board net shares its record; one without a child net, one
  // whose pin the graph does not know and one without an instance are not bound.
  example.endpoints.push_back(bound(30, "left", "sda"));
  example.endpoints.push_back(bound(40, "right", "scl"));
  // Pin 20 already has a bound endpoint. In the reversed list this unbound one comes first and
  // must not take the pin's place.
  example.endpoints.push_back(bound(20, "left", std::nullopt));
  // Were this one bound, pin 10 would tie left/gnd to left/sda, and the two nets expected at the
  // end would shrink to one.
  project::SystemEndpoint no_instance = bound(10, "left", "gnd");
  no_instance.instance_id.reset();
  example.endpoints.push_back(no_instance);
  const auto forward = compose_boards(example.graph, example.boards, example.instances, example.endpoints, {});
  std::ranges::reverse(example.endpoints);
  const auto backward = compose_boards(example.graph, example.boards, example.instances, example.endpoints, {});
  ASSERT_TRUE(forward && backward);
  EXPECT_EQ(forward->structural_graph, backward->structural_graph);
  EXPECT_EQ(forward->pin_nets, backward->pin_nets);
  // Pins 10, 20 and 30 have nets: 30 enters through left/sda, while 40 has an endpoint but no
  // graph pin.
  EXPECT_EQ(forward->pin_nets.size(), 3u);
  ASSERT_EQ(forward->structural_graph.definitions[0].nets.size(), 2u);
}

// Each pin row's net position names the net pin_nets gives its key (none: the key is absent);
// once a pin id repeats, a row's key may hold another row's net, and no positions are given.
TEST(SystemComposition, RowNetPositionsAgreeWithTheKeyedNetsUnlessAKeyRepeats) {
  Example example;
  // Pin 40 becomes row 3 and gives left/gnd a pin of its own, so the rows cover a shared net, a
  // separate net and, at row 2, no net.
  example.graph.pins.push_back(graph_pin(40));
  example.endpoints.push_back(bound(40, "left", "gnd"));
  const auto composed = compose_boards(example.graph, example.boards, example.instances, example.endpoints, {});
  ASSERT_TRUE(composed);
  const auto& nets = composed->structural_graph.definitions[0].nets;
  ASSERT_EQ(composed->pin_net_positions.size(), example.graph.pins.size());
  std::size_t with_net = 0;
  for (std::size_t i = 0; i < example.graph.pins.size(); ++i) {
    const auto keyed = composed->pin_nets.find(mbsdoc::format_object_id(example.graph.pins[i].pin_id));
    const std::uint32_t position = composed->pin_net_positions[i];
    if (keyed == nullptr) {
      EXPECT_EQ(position, project::SystemComposition::kNoSystemNet) << i;
      continue;
    }
    ++with_net;
    // An assertion rather than an expectation, because the next line indexes nets with this
    // position.
    ASSERT_LT(position, nets.size()) << i;
    EXPECT_EQ(nets[position].id, *keyed) << i;
  }
  EXPECT_EQ(with_net, 3u);  // 10 and 20 joined, 40 alone on gnd; 30 is bound to nothing
  EXPECT_NE(composed->pin_net_positions[0], composed->pin_net_positions[3]);

  // Ids that differ while their texts repeat: a scope that ends where another id path begins.
  Example twins = example;
  // Both new ids format to the same text: the first has 50 in its path, the second in its scope.
  // Comparing ids alone would miss the repeat.
  twins.graph.pins.push_back({});
  twins.graph.pins.back().pin_id = {"sys", {50, 1}};
  twins.graph.pins.push_back({});
  twins.graph.pins.back().pin_id = {"sys\\50", {1}};
  // Each endpoint at its pin's row, so nothing but the ids' scopes tells that the texts repeat.
  twins.endpoints = {bound(10, "left", "sda"), bound(20, "right", "scl"), bound(30, "left", std::nullopt),
                     bound(40, "left", "gnd"), bound(0, "left", "gnd")};
  twins.endpoints.back().pin_key = "sys\\50\\1";
  const auto twin_texts = compose_boards(twins.graph, twins.boards, twins.instances, twins.endpoints, {});
  ASSERT_TRUE(twin_texts);
  // Positions are withdrawn for all rows, not just the two that clash, while the keyed map still
  // answers.
  EXPECT_TRUE(twin_texts->pin_net_positions.empty());
  EXPECT_TRUE(twin_texts->pin_nets.contains("sys\\50\\1"));

  // Here the id itself repeats, with rows 0 and 4 both pin 10. They lead to the same net, so
  // pin_nets stays equal to the earlier result and only the positions go.
  example.graph.pins.push_back(graph_pin(10));
  const auto repeated = compose_boards(example.graph, example.boards, example.instances, example.endpoints, {});
  ASSERT_TRUE(repeated);
  EXPECT_TRUE(repeated->pin_net_positions.empty());
  EXPECT_EQ(repeated->pin_nets, composed->pin_nets);
}

// The links stay in the graph, but with no endpoint to tie a pin to a board net they join nothing.
TEST(SystemComposition, WithoutBindingsEveryBoardNetStandsAlone) {
  Example example;
  example.endpoints.clear();
  // Two instances of one board, and a board whose graph lacks its root definition.
  StructuralGraphC0 stray = board("other", {"x"});
  // This entry asks for a definition its graph does not hold, so the instance that uses it adds no
  // net, and the call still succeeds.
  example.boards.push_back({"missing", &stray});
  example.instances.push_back({"again", "sys\\3", 0});
  example.instances.push_back({"lost", "sys\\4", 2});
  const auto composed = compose_boards(example.graph, example.boards, example.instances, example.endpoints, {});
  ASSERT_TRUE(composed);
  std::vector<std::vector<std::pair<std::string, std::string>>> nets;
  for (const auto& net : composed->structural_graph.definitions[0].nets) nets.push_back(members_of(net));
  // Nets follow instance order, then the board's own net order. The second instance of alpha
  // repeats that board's nets under its own name.
  EXPECT_EQ(nets, (std::vector<std::vector<std::pair<std::string, std::string>>>{
                      {{"left", "sda"}}, {{"left", "gnd"}}, {{"right", "scl"}}, {{"again", "sda"}}, {{"again", "gnd"}}}));
  EXPECT_TRUE(composed->pin_nets.empty());
  // The system definition plus one from each of the three board graphs; the second instance of
  // alpha adds none.
  EXPECT_EQ(composed->structural_graph.definitions.size(), 4u);
}

// Each entry counts 1000 nets and 5000 members, so 1000 entries give 1,000,000 nets, exactly the
// limit, and 5,000,000 members against a limit of 4,000,000. Counting is per entry, though all of
// them share one graph.
TEST(SystemComposition, CountsAtTheirLimitPassAndOneMoreFails) {
  // One board graph of 1000 nets of five members, named a thousand times: a million nets in
  // all with little memory. At the net limit the next row (members) is the first to fail.
  StructuralGraphC0 wide = board("w", {});
  for (int i = 0; i < 1000; ++i) {
    StructuralNet net{std::to_string(i), std::nullopt, {}};
    net.members.assign(5, StructuralMember{StructuralChildNetMember{"i", "n"}});
    wide.definitions[0].nets.push_back(std::move(net));
  }
  std::vector<ComposedBoard> boards(1000, ComposedBoard{"w", &wide});
  const project::SystemNetGraph empty;
  const auto at_limit = compose_boards(empty, boards, {}, {}, {});
  ASSERT_FALSE(at_limit);
  EXPECT_EQ(at_limit.error().message(), "collection_limit at /definitions: members count exceeds limit");
  StructuralGraphC0 one = board("o", {"n"});
  // One net more makes 1,000,001. Members are still over their limit too, so the message also
  // shows that nets are checked before members.
  boards.push_back({"o", &one});
  const auto over = compose_boards(empty, boards, {}, {}, {});
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().message(), "collection_limit at /definitions: nets count exceeds limit");
  // The limit itself is allowed: 7 against 7 passes, 8 against 7 fails.
  EXPECT_TRUE(check_composition_limit(7, 7, "x").has_value());
  EXPECT_EQ(check_composition_limit(8, 7, "x").error().message(), "collection_limit at /definitions: x");
}

TEST(SystemComposition, PreparedChildrenAreComposedFromTheirStructuralGraphs) {
  Example example;
  // Children stand at the positions the fixture's instances refer to, 0 for alpha and 1 for beta;
  // swapping them would attach each instance to the other board.
  std::vector<project::PreparedChildDefinition> children(2);
  children[0].definition_identity = "alpha";
  children[1].definition_identity = "beta";
  auto checked_a = design::internal::compiled_graph::check_structural_graph_c0(example.a, {});
  auto checked_b = design::internal::compiled_graph::check_structural_graph_c0(example.b, {});
  ASSERT_TRUE(checked_a && checked_b);
  children[0].design.structural_graph = std::move(*checked_a);
  children[1].design.structural_graph = std::move(*checked_b);
  const auto composed = compose_system(example.graph, children, example.instances, example.endpoints, {});
  ASSERT_TRUE(composed);
  // The same id as in the first test, though graph.nets is empty here, so it depends neither on
  // the closed nets nor on the entry point used.
  EXPECT_EQ(composed->structural_graph.definitions[0].nets[0].id, "47d05b62-5656-5410-bf95-d80c9597f012");
}

}  // namespace
}  // namespace norvex::multiboard::system
