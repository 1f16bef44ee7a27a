// The real board project prepared and placed in a system of one module: composed into the
// system graph, then realized with its System root.

#include <gtest/gtest.h>

#include <algorithm>

#include "core/testing_corpus.hpp"
#include "core/testing_temp_dir.hpp"
#include "multiboard/project/system_identity.hpp"
#include "multiboard/system/composition.hpp"
#include "multiboard/system/instances.hpp"
#include "multiboard/system/preparation.hpp"
#include "multiboard/system/realization.hpp"
#include "multiboard/system/system_fixture_test_support.hpp"

namespace norvex::multiboard::system {
namespace {

namespace jo = design::internal::json_output;

// The system is put together by hand here, stage by stage, rather than through
// prepare_multiboard_system: one child, one resolved module, the instances, the composition, then
// a compiled view holding just its root. The net graph and the endpoints stay empty, so the board
// stands in the system with no connector joined.
TEST(SystemWithTheRealBoard, ComposesAndRealizesAsOneCompilation) {
  const auto path = project::canonical_project_path(norvex::testing::corpus_project_folder() /
                                                    norvex::testing::kCorpusProjectFile);
  ASSERT_TRUE(path) << path.error().display();
  auto design = design::internal::prepared_design::prepare_project_design(*path, "board", {}, {});
  ASSERT_TRUE(design) << design.error().message();

  project::PreparedSystem system;
  // The child goes in before the instances are assigned, since an instance points at its board by
  // index into children. The design is moved, so from here the board is read through
  // system.children[0].
  system.children.push_back({*path, "board", std::move(*design)});
  project::ModuleResolution resolution;
  resolution.module_id = {"sys", {1}};
  prjmbd::PrjMbdMember member;
  // The "." in the middle spells the path differently from the canonical one the child holds; the
  // single instance expected below shows that both spellings lead to the same board.
  member.resolved_path = (norvex::testing::corpus_project_folder() / "." / norvex::testing::kCorpusProjectFile).string();
  resolution.resolved = member;
  system.instances = assign_system_instances(std::vector{resolution}, system.children);
  ASSERT_EQ(system.instances.size(), 1u);

  auto composed = compose_system(system.net_graph, system.children, system.instances, system.endpoints, {"a gap"});
  ASSERT_TRUE(composed) << composed.error().message();
  const auto& board_graph = system.children[0].design.structural_graph.graph();
  const auto& graph = composed->structural_graph;
  // One system definition comes first, then those of the board: a board of 5 definitions gives 6.
  // The check is fatal because definitions[0] is indexed below.
  ASSERT_EQ(graph.definitions.size(), 1 + board_graph.definitions.size());
  std::size_t root_nets = 0;
  for (const auto& definition : board_graph.definitions) {
    // With no pins to join nets, each net of the board's root definition becomes one system net.
    // Nets of its other definitions stay inside the board and are not counted.
    if (definition.id == "board") root_nets += definition.nets.size();
  }
  // Without this, a board with no root nets would pass the next comparison as 0 == 0.
  EXPECT_GT(root_nets, 0u);
  EXPECT_EQ(graph.definitions[0].nets.size(), root_nets);
  EXPECT_EQ(graph.definitions[0].instances[0].definition_ref, "board");
  EXPECT_EQ(composed->net_board_nets.size(), root_nets);
  EXPECT_TRUE(composed->pin_nets.empty());
  // The move empties what `graph` refers to, so later steps read system.composition instead;
  // `board_graph` still refers into system.children and stays valid.
  system.composition = std::move(*composed);

  // The view gets the system root alone, so the further definitions expected after realization
  // cannot have come from it.
  jo::CompiledDefinition root;
  root.id = "system";
  root.instances = system.composition.structural_graph.definitions[0].instances;
  root.nets = system.composition.structural_graph.definitions[0].nets;
  root.source = jo::DefinitionSource{jo::SystemSource{}};
  system.compiled_view.view.root_definition_ref = "system";
  system.compiled_view.view.definitions.push_back(std::move(root));
  const auto realized = realize_system_compilation(system, {});
  ASSERT_TRUE(realized) << realized.error().message();
  const auto& compilation = (*realized)->compilation;
  EXPECT_EQ(compilation.root_definition_ref, "system");
  EXPECT_TRUE(compilation.definitions.front().system);
  EXPECT_GT(compilation.definitions.size(), 1u);
  EXPECT_EQ((*realized)->view.view.root_definition_ref, "system");
}

}  // namespace
}  // namespace norvex::multiboard::system

namespace norvex::multiboard::system {
namespace {

// The real board as one module of the written system, one of its connectors re-saved with
// System=Connector: the module's pins join that connector's nets, and the wire from Power B
// carries one of them into the system.
TEST(SystemWithTheRealBoard, ItsConnectorJoinsItsNet) {
  const norvex::testing::ScopedTempDir dir;
  const auto fixture = testing::write_system_fixture(
      std::filesystem::canonical(dir.path()),
      {norvex::testing::corpus_project_folder(), std::string(norvex::testing::kCorpusProjectFile), "Schematics/10_Misc.SchDoc"});
  // fixture.main is empty when no connector was re-saved, so this has to stop the test before the
  // pins are read.
  ASSERT_TRUE(fixture.main) << "no System connector in the re-saved sheet";
  ASSERT_GE(fixture.main->pins.size(), 2u);
  auto prepared = open_and_prepare_system(fixture.prjmbd);
  ASSERT_TRUE(prepared) << prepared.error().message();
  const auto& endpoint = *std::find_if(prepared->endpoints.begin(), prepared->endpoints.end(),
                                       [](const auto& e) { return e.pin_key == "SYSTEMID\\1\\11\\101"; });
  ASSERT_TRUE(endpoint.join);
  // A join can be present without a net identity; it may then carry a reason, which is printed on
  // failure.
  EXPECT_TRUE(endpoint.join->net_identity) << endpoint.join->reason.value_or("");
  const auto& nets = prepared->composition.pin_nets;
  const auto first = nets.find("SYSTEMID\\1\\11\\101");
  const auto second = nets.find("SYSTEMID\\3\\31\\301");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Each pin has its own entry in the map, so the net values are compared and not the pointers.
  EXPECT_EQ(*first, *second);
}

}  // namespace
}  // namespace norvex::multiboard::system
