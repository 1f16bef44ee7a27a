// The endpoints of a system whose prepared boards no longer agree with the net graph built over
// them: a board whose pairing rows name a net it does not have stops the run, and so does a pin
// joined to a connector the board no longer pairs.

#include "multiboard/system/endpoints.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "core/testing_temp_dir.hpp"
#include "multiboard/project/opening.hpp"
#include "multiboard/project/resolution.hpp"
#include "multiboard/system/preparation.hpp"
#include "multiboard/system/system_fixture_test_support.hpp"

namespace norvex::multiboard::system {
namespace {

namespace fs = std::filesystem;
using design::assembly_parts::ComponentPairingRow;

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

}  // namespace
}  // namespace norvex::multiboard::system
