/*
 * Tests the lookups over prepared records one at a time, on records just large enough for each
 * case. The names test follows the path from a System net through its board nets to the closure's
 * names, while the others check joins, boards and connectors directly. Key texts and object ids
 * must agree, since the connector lookup goes through the text form of an id.
 */
#include "system_nets/system_net_views.hpp"

#include <gtest/gtest.h>

#include "multiboard/mbsdoc/logical_model.hpp"
#include "multiboard/project/system_records.hpp"

namespace norvex::system_nets {
namespace {

namespace mb = multiboard;
using mb::mbsdoc::ObjectId;

// Gives ids in document "S": object_at({1, 5}) matches the index key "S\\1\\5".
ObjectId object_at(const std::vector<std::int32_t>& path) { return {"S", mb::mbsdoc::ObjectIdPath(path.begin(), path.end())}; }

// Starting from the one exact case, each further row spoils a single condition: the association
// kind, the net or the terminal.
TEST(SystemNetViews, AJoinIsExactOnlyWithTerminalNetAndAUniqueBoardSide) {
  using Kind = design::EndpointReasonKind;
  struct Case {
    std::optional<std::string> terminal;
    std::optional<std::string> net;
    Kind kind;
    bool exact;
  };
  for (const Case& c : std::initializer_list<Case>{{"t1", "n1", Kind::Membership, true},
                                                   {"t1", "n1", Kind::Ambiguous, false},
                                                   {"t1", std::nullopt, Kind::Membership, false},
                                                   {std::nullopt, "n1", Kind::Membership, false}}) {
    design::EndpointResolution join;
    join.terminal_identity = c.terminal;
    join.net_identity = c.net;
    join.reason_kind = c.kind;
    const mb::project::SystemEndpoint endpoint{"S\\1\\5\\1", "S\\1", "i1", "D1", "/b/Main.PrjPcb", join};
    EXPECT_EQ(is_exact_join(endpoint), c.exact) << c.terminal.value_or("-") << " " << c.net.value_or("-");
  }
  // An endpoint with no join at all must give false too, not fail.
  EXPECT_FALSE(is_exact_join({"S\\1\\5\\1", "S\\1", std::nullopt, std::nullopt, std::nullopt, std::nullopt}));
}

// System net s1 joins three board nets, two of them named VBUS (one of those named twice by the
// closure, the later fact winning) and one the closure does not name; s2 joins none.
TEST(SystemNetViews, NamesOfASystemNetEachOnceAtTheirFirstPlace) {
  mb::project::PreparedSystem system;
  // The order of these entries sets the order of the names, whatever the order of the facts in
  // child_nets.
  system.composition.net_board_nets["s1"] = {{object_at({1}), "Main\\Main.PrjPcb", "k2"},
                                             {object_at({1}), "Main\\Main.PrjPcb", "k9"},
                                             {object_at({2}), "Main\\Main.PrjPcb", "k1"},
                                             {object_at({2}), "Power\\Power.PrjPcb", "k1"}};
  system.composition.net_board_nets["s2"] = {};
  // Key k2 of Main appears twice, so GND replaces OLD. Key k1 exists in both projects, which is
  // why the index needs the project path as well as the net key.
  system.net_graph.child_nets = {{"Main\\Main.PrjPcb", "k2", "OLD", {}, 1, 1, false},
                                 {"Main\\Main.PrjPcb", "k1", "VBUS", {}, 1, 1, false},
                                 {"Main\\Main.PrjPcb", "k2", "GND", {}, 1, 1, false},
                                 {"Power\\Power.PrjPcb", "k1", "VBUS", {}, 1, 1, false}};
  // The index holds views into system, so system is filled completely before this line and left
  // alone afterwards.
  const SystemNetNames names(system);
  auto s1 = names.of("s1");
  ASSERT_TRUE(s1) << s1.error().message();
  // k2 gives GND, k9 has no name and is skipped, k1 of Main gives VBUS, and k1 of Power repeats
  // VBUS and is dropped.
  EXPECT_EQ(*s1, (std::vector<std::string_view>{"GND", "VBUS"}));
  auto s2 = names.of("s2");
  ASSERT_TRUE(s2) << s2.error().message();
  EXPECT_TRUE(s2->empty());
  // A net with no entry is a failure, whereas s2 above, with an empty entry, succeeds with no
  // names.
  EXPECT_EQ(names.of("s3").error().message(), "System net unavailable");
}

TEST(SystemNetViews, PreparedBoardIsTheFirstOfItsDefinitionAndConnectorTheOwnerComponent) {
  std::vector<mb::project::PreparedChildDefinition> children(3);
  children[0].definition_identity = "D2";
  children[1].definition_identity = "D1";
  children[2].definition_identity = "D1";
  // Comparing addresses shows that the first of the two D1 boards is returned, and that it is the
  // caller's own element, not a copy.
  EXPECT_EQ(prepared_board(children, "D1"), &children[1]);
  EXPECT_EQ(prepared_board(children, "D3"), nullptr);
  EXPECT_EQ(prepared_board({}, "D1"), nullptr);

  mb::mbsdoc::LogicalGraph graph;
  mb::mbsdoc::LogicalModule module;
  module.id = object_at({1});
  mb::mbsdoc::LogicalComponent j2;
  j2.id = object_at({1, 5});
  j2.designator = "J2";
  module.components.push_back(std::move(j2));
  graph.modules = {std::move(module)};
  graph.module_index = {{"S\\1", 0}};
  // The two numbers are the positions of the module in the graph and of the component in that
  // module.
  graph.component_index = {{"S\\1\\5", {mb::mbsdoc::MemberOwnerKind::module, 0, 0}}};
  const auto* connector = owning_connector(graph, object_at({1, 5, 1}));
  ASSERT_NE(connector, nullptr);
  EXPECT_EQ(connector->designator, "J2");
  // A pin of a module itself, and a pin without an owner, have no connector.
  EXPECT_EQ(owning_connector(graph, object_at({1, 7})), nullptr);
  // The path has a single part, so there is no parent to look up.
  EXPECT_EQ(owning_connector(graph, object_at({1})), nullptr);
}

}  // namespace
}  // namespace norvex::system_nets
