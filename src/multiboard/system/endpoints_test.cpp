// The endpoints of a system whose prepared boards no longer agree with the net graph built over
// them: a board whose pairing rows name a net it does not have stops the run, and so does a pin
// joined to a connector the board no longer pairs. And the document pin each endpoint reads.

#include "multiboard/system/endpoints.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "core/testing_temp_dir.hpp"
#include "multiboard/mbsdoc/logical_test_support.hpp"
#include "multiboard/netlist/net_graph_test_support.hpp"
#include "multiboard/netlist/system_net_graph.hpp"
#include "multiboard/project/opening.hpp"
#include "multiboard/project/resolution.hpp"
#include "multiboard/system/instances.hpp"
#include "multiboard/system/preparation.hpp"
#include "multiboard/system/system_fixture_test_support.hpp"

namespace norvex::multiboard::system {
namespace {

namespace fs = std::filesystem;
using design::internal::assembly_parts::ComponentPairingRow;

TEST(SystemEndpoints, ABoardThatNoLongerMatchesItsJoinsStopsTheRun) {
  const norvex::testing::ScopedTempDir dir;
  const auto fixture = testing::write_system_fixture(fs::canonical(dir.path()), {});
  auto project = project::open_multiboard_project(fixture.prjmbd);
  ASSERT_TRUE(project);
  const auto resolutions = project::resolve_child_projects(*project);
  PreparedBoards boards = prepare_child_boards(resolutions, nullptr);
  ASSERT_FALSE(boards.children.empty());
  const auto graph = system_net_graph_of_project(*project, resolutions, boards.children);
  ASSERT_TRUE(build_system_endpoints(&*project->system_document, resolutions, graph, boards.children));

  const std::pair<std::function<void(ComponentPairingRow&)>, std::string_view> cases[] = {
      {[](ComponentPairingRow& row) {
         for (auto& pin : row.pins) pin.net_key = "no such net";
       },
       kPairingUnavailable},
      {[](ComponentPairingRow& row) { row.parameters.clear(); }, kNoPairedConnectorOwner},
  };
  for (const auto& [change, text] : cases) {
    std::vector<std::vector<ComponentPairingRow>> kept;
    for (auto& child : boards.children) {
      kept.push_back(child.design.component_pairings);
      for (auto& row : child.design.component_pairings) change(row);
    }
    const auto endpoints = build_system_endpoints(&*project->system_document, resolutions, graph, boards.children);
    ASSERT_FALSE(endpoints) << text;
    EXPECT_EQ(endpoints.error().message(), text);
    for (std::size_t i = 0; i < kept.size(); ++i) boards.children[i].design.component_pairings = std::move(kept[i]);
  }
}

// An endpoint reads the SourceId of the pin its key finds: with an id given twice that is the
// first pin of the id for both rows, and otherwise each row's own pin.
TEST(SystemEndpoints, EachEndpointReadsThePinItsKeyFinds) {
  using namespace mbsdoc::testing;
  const norvex::testing::ScopedTempDir dir;
  norvex::testing::write_test_file(dir.path() / "Power.PrjPcb", "");
  const fs::path board_file = fs::canonical(dir.path() / "Power.PrjPcb");
  std::vector<project::PreparedChildDefinition> children;
  // The board pairs the connector but has none of its pins: every endpoint is a failed join,
  // which carries the pin's SourceId as it is.
  children.push_back({board_file, "d", netlist::testing::board_with_connector({{"Q1", "SIG"}})});
  project::ModuleResolution resolution;
  resolution.module_id = {"SYS", {1}};
  prjmbd::PrjMbdMember member;
  member.normalized_path = "Power.PrjPcb";
  member.resolved_path = board_file.string();
  resolution.resolved = member;
  resolution.outcome = project::ResolutionOutcome::resolved;
  const std::vector resolutions{resolution};

  struct Case {
    std::int64_t second_pin;
    std::vector<std::string> sources;
  };
  for (const Case& c : {Case{111, {"P2", "P2", "P3"}}, Case{113, {"P2", "P1", "P3"}}}) {
    const auto with_source = [](std::int64_t id, const char* source) {
      return netlist::testing::pin(id, {{"SourceId", source}});
    };
    const Json logical = obj(
        {{"uniqueId", str("SYS")},
         {"modules", arr({obj({{"$type", str("__logicalModule")},
                               {"id", num(1)},
                               {"components", arr({obj({{"id", num(11)},
                                                        {"parameters", netlist::testing::parameters(
                                                                           {{"SourceId", "CMP1"}, {"ParentSourceId", "DOC1"}}, 1000)},
                                                        {"pins", arr({with_source(111, "P2"), with_source(c.second_pin, "P1"),
                                                                      with_source(112, "P3")})}})})}})})}});
    const mbsdoc::MbsDocument document = netlist::testing::load(logical);
    ChildDefinitionLookup lookup(children);
    const auto graph = netlist::build_system_net_graph(&document, resolutions, lookup);
    const auto endpoints = build_system_endpoints(&document, resolutions, graph, children);
    ASSERT_TRUE(endpoints) << endpoints.error().message();
    std::vector<std::string> sources;
    for (const auto& endpoint : *endpoints) sources.push_back(endpoint.join ? endpoint.join->pin_source_identity : "-");
    EXPECT_EQ(sources, c.sources) << c.second_pin;
  }
}

}  // namespace
}  // namespace norvex::multiboard::system
