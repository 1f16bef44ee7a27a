/*
 * Checks build_system_net_inspection against one small System made by hand. built_system fills a
 * PreparedSystem and a logical graph that refer to the same objects by key text such as
 * "S\\1\\5\\1", so an edit to one record usually needs its match in the other. The first test
 * reads the whole result, the second passes no logical graph, and the third breaks the link
 * between a definition and its prepared board. The maps of review groups and diagnostics are
 * compared whole in the first test, which also proves that nothing else was reported.
 */
#include "system_nets/system_net_building.hpp"

#include <gtest/gtest.h>

#include "design/internal/compiled_graph/structural/structural_graph.hpp"
#include "multiboard/project/system_records.hpp"

namespace norvex::system_nets {
namespace {

namespace jo = design::internal::json_output;
namespace mb = multiboard;
using mb::mbsdoc::ObjectId;

// Objects built here share the document part "S", so id({1, 5, 1}) stands for the object written
// as "S\\1\\5\\1" in the key texts below.
ObjectId id(const std::vector<std::int32_t>& path) { return {"S", mb::mbsdoc::ObjectIdPath(path.begin(), path.end())}; }

// A System of two placements of one board (Main): i1 on module A1 (connector J2), i2 without a
// module; a module J2 whose pin is not in the logical graph; a pin of an object that is no module.
struct BuiltSystem {
  // Both members describe one System; the builder takes them separately, and the graph by pointer,
  // so a test can leave it out.
  mb::project::PreparedSystem system;
  mb::mbsdoc::LogicalGraph graph;
};

// Pins 1 and 2 of A1's connector J2 give one exact and one ambiguous join. Pin S\\2\\9\\1 has a
// known module but no join, and S\\7\\1 has an owner that the logical graph does not list.
std::unique_ptr<BuiltSystem> built_system() {
  auto built = std::make_unique<BuiltSystem>();
  design::internal::compiled_graph::StructuralGraphC0 structural;
  structural.root_definition_ref = "system";
  design::internal::compiled_graph::StructuralDefinition root;
  root.id = "system";
  root.instances = {{"i1", "D1"}, {"i2", "D1"}};
  // i2 stands before i1 on purpose: the first test expects the memberships sorted, with i1
  // leading.
  root.nets = {{"s1", std::nullopt, {jo::StructuralChildNetMember{"i2", "n1"}, jo::StructuralChildNetMember{"i1", "n1"}}},
               {"s2", std::nullopt, {jo::StructuralChildNetMember{"i1", "n2"}}}};
  design::internal::compiled_graph::StructuralDefinition board;
  board.id = "D1";
  board.terminals = {{"t1", std::nullopt}, {"t2", std::nullopt}, {"t3", std::nullopt}};
  // VBUS reaches t1 and t3, which is where the two pins of a membership come from. n2 has no name
  // and must come out as an empty compiled net.
  board.nets = {{"n1", "VBUS", {jo::StructuralTerminalMember{"t1"}, jo::StructuralTerminalMember{"t3"}}},
                {"n2", std::nullopt, {jo::StructuralTerminalMember{"t2"}}}};
  structural.definitions = {std::move(root), std::move(board)};
  // Three shapes of gap text: one led by a definition id, one led by a pin key and one with no
  // prefix. The first is reported under the board name, the last unchanged, and the pin's gap is
  // absent from the expected diagnostics.
  structural.gaps = {"D1: board gap", "S\\2\\9\\1: pin gap", "plain gap"};
  auto checked = design::internal::compiled_graph::check_structural_graph_c0(std::move(structural), {});
  EXPECT_TRUE(checked) << checked.error().message();
  built->system.structural_graph = std::move(*checked);

  mb::project::PreparedChildDefinition child;
  child.project_path = "/boards/Main/Main.PrjPcb";
  // This identity ties the board to the structural definition D1. The stem of the path above
  // supplies the name Main in the expected labels.
  child.definition_identity = "D1";
  built->system.children.push_back(std::move(child));
  // Both entries lead to the same board net k1, so its name VBUS is found twice and must be listed
  // once.
  built->system.composition.net_board_nets["s1"] = {{id({1}), "Main\\Main.PrjPcb", "k1"},
                                                     {id({2}), "Main\\Main.PrjPcb", "k1"}};
  // An entry with no board nets still makes s2 a known System net; its partition then has no names
  // instead of failing.
  built->system.composition.net_board_nets["s2"] = {};
  // The project path and net key must equal those in net_board_nets above, because the name is
  // looked up by that pair.
  built->system.net_graph.child_nets = {{"Main\\Main.PrjPcb", "k1", "VBUS", {}, 2, 2, false}};

  auto join = [](std::optional<std::string> terminal, std::optional<std::string> net,
                 design::EndpointReasonKind kind, std::optional<std::string> reason) {
    design::EndpointResolution resolution;
    resolution.terminal_identity = std::move(terminal);
    resolution.net_identity = std::move(net);
    resolution.reason_kind = kind;
    resolution.reason = std::move(reason);
    return resolution;
  };
  using Kind = design::EndpointReasonKind;
  // Each row holds the pin and its owner, then placement, definition, project path and join. The
  // last two rows have neither a board nor a join.
  built->system.endpoints = {
      {"S\\1\\5\\1", "S\\1", "i1", "D1", "/boards/Main/Main.PrjPcb", join("t1", "n1", Kind::Membership, std::nullopt)},
      // Joined, but ambiguously: not exact.
      {"S\\1\\5\\2", "S\\1", "i1", "D1", "/boards/Main/Main.PrjPcb",
       join("t2", "n2", Kind::Ambiguous, "canonical pin membership ambiguous")},
      {"S\\2\\9\\1", "S\\2", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"S\\7\\1", "S\\7", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  // The same four pins again as net graph rows, now with object ids in place of key texts.
  for (auto [pin, owner] : std::initializer_list<std::pair<ObjectId, ObjectId>>{
           {id({1, 5, 1}), id({1})}, {id({1, 5, 2}), id({1})}, {id({2, 9, 1}), id({2})}, {id({7, 1}), id({7})}}) {
    mb::project::NetGraphPin row;
    row.pin_id = pin;
    row.owner_id = owner;
    built->system.net_graph.pins.push_back(std::move(row));
  }
  // Accounts for the diagnostic "System connectivity is incomplete" in the first test.
  built->system.net_graph.complete = false;
  auto diagnostic = [](mb::MultiboardCode code, std::string message, std::string subject, std::optional<std::string> owner) {
    mb::MultiboardDiagnostic row;
    row.code = code;
    row.message = std::move(message);
    row.object_id = std::move(subject);
    row.module_id = std::move(owner);
    return row;
  };
  // The unresolved join must disappear from the result, as that pin already has a review group.
  // The two equal rows at the end must merge into one text with a count of 2.
  built->system.net_graph.diagnostics = {
      diagnostic(mb::MultiboardCode::child_join_unresolved, "dropped for S\\2\\9\\1", "S\\2\\9\\1", "S\\2"),
      diagnostic(mb::MultiboardCode::decode_fallback, "pin S\\1\\5\\1 of S\\1 lost", "S\\1\\5\\1", "S\\1"),
      diagnostic(mb::MultiboardCode::decode_fallback, "S\\9\\9 twice", "S\\9\\9", std::nullopt),
      diagnostic(mb::MultiboardCode::decode_fallback, "S\\9\\9 twice", "S\\9\\9", std::nullopt),
  };

  mb::mbsdoc::LogicalGraph& graph = built->graph;
  mb::mbsdoc::LogicalModule a1;
  a1.id = id({1});
  a1.designator = "A1";
  mb::mbsdoc::LogicalComponent j2;
  j2.id = id({1, 5});
  j2.designator = "J2";
  j2.pins = {{id({1, 5, 1}), std::nullopt, std::nullopt, "1", {}, ""}, {id({1, 5, 2}), std::nullopt, std::nullopt, "2", {}, ""}};
  a1.components.push_back(std::move(j2));
  mb::mbsdoc::LogicalModule second;
  second.id = id({2});
  second.designator = "J2";
  graph.modules = {std::move(a1), std::move(second)};
  // The indexes hold positions in graph.modules, so the order of the two modules above matters.
  // S\\7 has no entry, which leaves its pin without an admitted owner.
  graph.module_index = {{"S\\1", 0}, {"S\\2", 1}};
  graph.component_index = {{"S\\1\\5", {mb::mbsdoc::MemberOwnerKind::module, 0, 0}}};
  // The last number is the position in j2.pins: 0 is the pin designated 1, and 1 the pin
  // designated 2.
  graph.pin_index = {{"S\\1\\5\\1", {mb::mbsdoc::MemberOwnerKind::module, 0, 0, 0}},
                     {"S\\1\\5\\2", {mb::mbsdoc::MemberOwnerKind::module, 0, 0, 1}}};
  return built;
}

// Stands in for the source check: the text it returns appears after "Source coverage: " in the
// diagnostics.
std::optional<std::string> refused(const mb::project::PreparedSystem&) { return "Missing typed System document"; }

TEST(SystemNetBuilding, GathersPartitionsBindingsReviewGroupsAndNamedDiagnostics) {
  const auto built = built_system();
  auto inspection = build_system_net_inspection(built->system, &built->graph, std::nullopt, refused);
  ASSERT_TRUE(inspection) << inspection.error().message();

  ASSERT_EQ(inspection->partitions.size(), 2u);
  EXPECT_EQ(inspection->partitions[0].names, (std::vector<std::string>{"VBUS"}));  // two board nets, one name
  ASSERT_EQ(inspection->partitions[0].memberships.size(), 2u);
  EXPECT_EQ(inspection->partitions[0].memberships[0].board_instance, "A1 / Main");  // sorted, i1 first
  EXPECT_EQ(inspection->partitions[0].memberships[1].board_instance, "Main");
  EXPECT_EQ(inspection->partitions[0].memberships[1].compiled_net, "VBUS");
  EXPECT_EQ(inspection->partitions[0].memberships[1].pins, 2u);
  EXPECT_TRUE(inspection->partitions[1].names.empty());
  EXPECT_EQ(inspection->partitions[1].memberships[0].compiled_net, "");
  // Both placements count, although i2 has no module.
  EXPECT_EQ(inspection->board_instance_count, 2u);
  // Four pins less S\\7\\1 leaves three; of these, the join of t1 to n1 is the exact one.
  EXPECT_EQ(inspection->endpoint_pin_count, 3u);
  EXPECT_EQ(inspection->exact_binding_count, 1u);

  // The ambiguous pin is grouped under its connector's key, S\\1\\5. The pin of module J2 has no
  // connector in the graph, so its own key and "Unnamed connector" are used.
  const std::map<ReviewGroupKey, std::uint64_t> groups = {
      {{"S\\1\\5", "A1 / Main.J2", "canonical pin membership ambiguous"}, 1},
      {{"S\\2\\9\\1", "J2.Unnamed connector", "compiled net unavailable"}, 1}};
  EXPECT_EQ(inspection->review_groups, groups);

  const std::string code = std::string(mb::diagnostic_code_name(mb::MultiboardCode::decode_fallback));
  // Object keys inside messages are replaced by readable names: S\\1\\5\\1 becomes "A1.J2 pin 1",
  // S\\1 becomes A1, and the unknown S\\9\\9 becomes "System object".
  const std::map<std::string, std::uint64_t, std::less<>> diagnostics = {
      {"Main: board gap", 1},
      {"plain gap", 1},
      {code + ": pin A1.J2 pin 1 of A1 lost", 1},
      {code + ": System object twice", 2},
      {"System connectivity is incomplete", 1},
      {"Source coverage: Missing typed System document", 1},
      {"System pins without an admitted owner/binding", 1}};
  EXPECT_EQ(inspection->coverage_diagnostics, diagnostics);
  EXPECT_FALSE(inspection->complete);
}

TEST(SystemNetBuilding, WithoutALogicalGraphEveryPinLacksAnOwner) {
  const auto built = built_system();
  // The check returns no reason here, unlike refused in the test above.
  auto inspection = build_system_net_inspection(built->system, nullptr, std::nullopt,
                                                [](const auto&) { return std::optional<std::string>(); });
  ASSERT_TRUE(inspection) << inspection.error().message();
  EXPECT_EQ(inspection->endpoint_pin_count, 0u);
  EXPECT_EQ(inspection->exact_binding_count, 0u);
  EXPECT_EQ(inspection->coverage_diagnostics.at("System pins without an admitted owner/binding"), 4u);
  // Keyed by the pin itself, with no connector name; the exact join is still no review.
  EXPECT_EQ(inspection->review_groups.size(), 3u);
  // The map sorts by connector key first, so S\\1\\5\\2 comes before the keys of the pins under
  // S\\2 and S\\7.
  EXPECT_EQ(inspection->review_groups.begin()->first.label, "Main.Unnamed connector");
  EXPECT_EQ(inspection->review_groups.begin()->first.connector_key, "S\\1\\5\\2");
}

// A membership of a checked graph always reaches a child net (the graph check refuses any other),
// but its board may be no prepared child.
TEST(SystemNetBuilding, RefusesABoardThatWasNotPrepared) {
  auto built = built_system();
  // The structural graph still places D1, but no prepared child carries that identity any more.
  built->system.children.front().definition_identity = "other";
  EXPECT_EQ(build_system_net_inspection(built->system, &built->graph, std::nullopt, refused).error().message(),
            "prepared definition unavailable");
}

}  // namespace
}  // namespace norvex::system_nets
