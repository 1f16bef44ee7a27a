/*
 * Exercises message gathering and the lookups on small hand-built systems, plus one document
 * loaded from a test archive. The expected lists are compared whole, so they fix the order of the
 * messages as well as their texts. Error cases are told apart by message text.
 */
#include "multiboard/system/accessors.hpp"

#include <gtest/gtest.h>

#include "design/internal/compiled_graph/structural/structural_graph.hpp"
#include "multiboard/mbsdoc/system_document_test_support.hpp"
#include "multiboard/project/system_records.hpp"

namespace norvex::multiboard::system {
namespace {

project::SystemEndpoint endpoint(std::string key, std::optional<std::string> terminal, std::optional<std::string> net,
                                 std::optional<std::string> reason) {
  project::SystemEndpoint e;
  e.pin_key = std::move(key);
  // The join is always set here, even with no terminal or net; an endpoint without any join has to
  // be built by hand.
  e.join = design::EndpointResolution{"", "", "", std::move(terminal), std::move(net), std::move(reason), {}};
  return e;
}

TEST(SystemAccessors, SystemMessagesEachOnce) {
  project::SystemNetGraph graph;
  MultiboardDiagnostic diagnostic;
  diagnostic.code = MultiboardDiagnosticCode::free_text("own_code");
  diagnostic.message = "said once";
  // The same diagnostic twice, to be reported once.
  graph.diagnostics = {diagnostic, diagnostic};
  std::vector<project::PreparedChildDefinition> children(2);
  children[0].definition_identity = "d1";
  children[1].definition_identity = "d2";
  // One gap text shared by both boards; it must appear twice in the result, once behind d1 and
  // once behind d2.
  design::internal::compiled_graph::StructuralGraphC0 with_gap{"r", {{"r", {}, {}, {}}}, {"same note"}};
  children[0].design.structural_graph = std::move(*design::internal::compiled_graph::check_structural_graph_c0(with_gap, {}));
  children[1].design.structural_graph = std::move(*design::internal::compiled_graph::check_structural_graph_c0(with_gap, {}));
  project::SystemEndpoint no_join;
  no_join.pin_key = "sys\\1";
  // In turn: no join, fully bound, net missing without a reason, net missing with a reason, and
  // that last one repeated.
  const std::vector<project::SystemEndpoint> endpoints = {
      no_join,
      endpoint("sys\\2", "T", "N", std::nullopt),
      endpoint("sys\\3", "T", std::nullopt, std::nullopt),
      endpoint("sys\\4", "T", std::nullopt, "pin_not_found"),
      endpoint("sys\\4", "T", std::nullopt, "pin_not_found"),
  };
  // Five endpoints give three lines: sys\2 has its net and says nothing, and the second sys\4
  // repeats a text already seen.
  EXPECT_EQ(collect_system_messages(graph, children, endpoints, nullptr),
            (std::vector<std::string>{"own_code: said once", "d1: same note", "d2: same note",
                                      "sys\\1: child endpoint unavailable", "sys\\3: child endpoint unavailable",
                                      "sys\\4: pin_not_found"}));
}

TEST(SystemAccessors, LookupsOfAPreparedSystem) {
  project::PreparedSystem system;
  system.endpoints = {endpoint("sys\\1", "T", "N", std::nullopt), endpoint("sys\\2", std::nullopt, std::nullopt, "x")};
  // An empty list on purpose: the net exists, so the lookup must succeed and return the empty
  // list.
  system.composition.net_board_nets["net-a"] = {};
  system.composition.pin_nets["sys\\1"] = "net-a";
  system.children.resize(1);
  system.children[0].definition_identity = "def";
  system.children[0].project_path = "/p/B.PrjPcb";
  ASSERT_TRUE(find_system_net(system, "net-a"));
  EXPECT_TRUE((*find_system_net(system, "net-a"))->empty());
  EXPECT_EQ(find_system_net(system, "net-b").error().message(), "System net unavailable");
  EXPECT_EQ(*system_net_of_endpoint(system, "sys\\1"), "net-a");
  // The outer result holds a value and the optional inside it is empty: the pin is an endpoint but
  // has no entry in pin_nets.
  EXPECT_EQ(*system_net_of_endpoint(system, "sys\\2"), std::nullopt);
  EXPECT_EQ(system_net_of_endpoint(system, "sys\\3").error().message(), "System endpoint unavailable");
  EXPECT_EQ(**prepared_definition_path(system, "def"), "/p/B.PrjPcb");
  // Differs from the stored def only in case, which is enough for the lookup to fail.
  EXPECT_EQ(find_prepared_definition(system, "DEF").error().message(), "prepared definition unavailable");

  std::vector<prjmbd::PrjMbdMember> members(4);
  members[0].kind = prjmbd::PrjMbdMemberKind::system_design;
  members[0].visible = true;
  members[1].kind = prjmbd::PrjMbdMemberKind::assembly;
  members[1].visible = true;
  // Has a chosen kind but is never made visible, while the last member is visible but of another
  // kind; each fails one half of the condition.
  members[2].kind = prjmbd::PrjMbdMemberKind::system_design;
  members[3].kind = prjmbd::PrjMbdMemberKind::board_project;
  members[3].visible = true;
  EXPECT_EQ(system_design_members(members), (std::vector<const prjmbd::PrjMbdMember*>{&members[0], &members[1]}));
}

TEST(SystemAccessors, PinsOwnedByAConnectionOfTheDocumentSayNothing) {
  const mbsdoc::MbsDocument document = mbsdoc::load_mbsdoc(
      mbsdoc::testing::system_archive(mbsdoc::testing::three_module_system(), false), std::string("S.MbsDoc"));
  // Fatal checks, because the first connection and the first module are read below.
  ASSERT_FALSE(document.graph.connections.empty());
  ASSERT_FALSE(document.graph.modules.empty());
  project::SystemNetGraph graph;
  graph.pins.resize(2);
  graph.pins[0].pin_id = {"sys", {901}};
  // Pin 901 belongs to a connection and pin 902 to a module; both endpoints lack a join, so the
  // owner alone decides which one is reported.
  graph.pins[0].owner_id = document.graph.connections[0].id;
  graph.pins[1].pin_id = {"sys", {902}};
  graph.pins[1].owner_id = document.graph.modules[0].id;
  std::vector<project::SystemEndpoint> endpoints(2);
  // Must equal the formatted pin id, scope and path joined by a backslash, or the endpoint would
  // not be recognised as owned.
  endpoints[0].pin_key = "sys\\901";
  endpoints[1].pin_key = "sys\\902";
  EXPECT_EQ(collect_system_messages(graph, {}, endpoints, &document),
            (std::vector<std::string>{"sys\\902: child endpoint unavailable"}));
  // The same input without the document: ownership cannot be looked up, so both endpoints are
  // reported.
  EXPECT_EQ(collect_system_messages(graph, {}, endpoints, nullptr),
            (std::vector<std::string>{"sys\\901: child endpoint unavailable", "sys\\902: child endpoint unavailable"}));
}

}  // namespace
}  // namespace norvex::multiboard::system
