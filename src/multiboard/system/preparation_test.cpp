// The staged preparation over the written system tree: each board prepared once with the four
// progress points in order, the net graph, endpoints, composition and view; a board that is
// gone is a message and one compile diagnostic, never a failure.

#include "multiboard/system/preparation.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/testing_temp_dir.hpp"
#include "multiboard/project/opening.hpp"
#include "multiboard/system/graphics.hpp"
#include "multiboard/system/system_fixture_test_support.hpp"

namespace norvex::multiboard::system {
namespace {

namespace fs = std::filesystem;
namespace jo = design::internal::json_output;

class RecordingObserver final : public PreparationObserver {
 public:
  void board_started(const fs::path& path) override { events.push_back("started " + path.filename().string()); }
  void board_finished(std::chrono::nanoseconds, const fs::path& path, bool succeeded) override {
    events.push_back((succeeded ? "finished " : "failed ") + path.filename().string());
  }
  void resolving_connectors() override { events.push_back("resolving"); }
  void building_system_graph() override { events.push_back("building"); }
  void board_unavailable(const fs::path& path, std::string_view cause) override {
    events.push_back("left out " + path.filename().string() + ": " + std::string(cause));
  }
  void board_finding(const fs::path& path, const design::internal::source::FindingLine& finding) override {
    events.push_back("finding of " + path.filename().string() + ": " + finding.text);
  }
  void system_finding(const design::internal::source::FindingLine& finding) override {
    events.push_back("system finding: " + finding.text);
  }
  void no_pin_joined(std::uint64_t pins, std::string_view) override { events.push_back("none of " + std::to_string(pins)); }
  std::vector<std::string> events;
};

bool has(const std::vector<std::string>& texts, std::string_view wanted) {
  return std::find(texts.begin(), texts.end(), wanted) != texts.end();
}

TEST(SystemPreparation, PreparesEachBoardOnceAndJoinsTheCableAcrossBoards) {
  const norvex::testing::ScopedTempDir dir;
  const auto fixture = testing::write_system_fixture(fs::canonical(dir.path()), {});
  ASSERT_EQ(fixture.power.pins.size(), 2u);
  EXPECT_EQ(fixture.power.pins[0].net_name, "GND");
  EXPECT_FALSE(fixture.power.document_id.empty());

  RecordingObserver observer;
  auto prepared = open_and_prepare_system(fixture.prjmbd, &observer);
  ASSERT_TRUE(prepared) << prepared.error().message();
  // Radio, which the PrjMbd lists and no module resolves to, is not on disk: a board the system
  // lacks, left out and said so once the boards that are there are prepared.
  const std::string gone = "No such file or directory (os error 2)";
  const std::vector<std::string> boards{"started Power.PrjPcb", "finished Power.PrjPcb", "started Sensor.PrjPcb",
                                        "finished Sensor.PrjPcb", "left out Radio.PrjPcb: " + gone, "resolving"};
  ASSERT_GT(observer.events.size(), boards.size() + 1);
  EXPECT_EQ(std::vector<std::string>(observer.events.begin(), observer.events.begin() + boards.size()), boards);
  EXPECT_EQ(observer.events.back(), "building");
  // What the system document holds amiss is told once the connectors are resolved, one line per
  // document and code.
  for (std::size_t i = boards.size(); i + 1 < observer.events.size(); ++i) {
    EXPECT_TRUE(observer.events[i].starts_with("system finding: ")) << observer.events[i];
  }
  EXPECT_TRUE(has(observer.events, "system finding: System.PrjMbd: harness_name_cycle, 2 errors, the first: the "
                                   "ExternalNetName of system pin SYSTEMID\\9\\91\\913 resolves through a harness "
                                   "far-end chain that returns to itself"));
  ASSERT_EQ(prepared->children.size(), 2u);
  EXPECT_EQ(prepared->instances.size(), 3u);  // both Power modules and Sensor
  EXPECT_EQ(prepared->endpoints.size(), prepared->net_graph.pins.size());

  // The cable joins Power A's GND pin to Sensor's: one system net holds both board nets.
  const auto a2 = prepared->composition.pin_nets.find("SYSTEMID\\2\\21\\201");
  const auto a4 = prepared->composition.pin_nets.find("SYSTEMID\\4\\41\\401");
  ASSERT_NE(a2, nullptr);
  ASSERT_NE(a4, nullptr);
  EXPECT_EQ(*a2, *a4);
  const auto board_nets = prepared->composition.net_board_nets.find(*a2);
  ASSERT_NE(board_nets, nullptr);
  EXPECT_EQ(board_nets->size(), 2u);

  const auto& gaps = prepared->structural_graph.graph().gaps;
  EXPECT_TRUE(has(gaps, "module_source_stale: sourceProject is not a member; resolved by project_name_stem to Document3"));
  EXPECT_TRUE(has(gaps, "module_source_empty: module has no child project source; nothing to resolve"));
  EXPECT_TRUE(has(gaps, "Document4: board project " + (fixture.root / "Radio" / "Radio.PrjPcb").string() +
                            " cannot be opened (" + gone + ")"));
  EXPECT_TRUE(has(gaps, "harness_name_cycle: the ExternalNetName of system pin SYSTEMID\\9\\91\\913 resolves through a "
                        "harness far-end chain that returns to itself"));
  EXPECT_TRUE(has(gaps, "child_net_name_changed: system pin SYSTEMID\\4\\41\\402 stores 'FAR'; the child net is now 'SENSE'"));
  EXPECT_EQ(std::count_if(gaps.begin(), gaps.end(), [](const std::string& gap) { return gap.starts_with("child_net_name_changed"); }),
            1);

  const auto& view = prepared->compiled_view.view;
  EXPECT_EQ(view.root_definition_ref, "system");
  const std::size_t board_definitions = prepared->children[0].design.compiled_view.view.definitions.size() +
                                        prepared->children[1].design.compiled_view.view.definitions.size();
  EXPECT_EQ(view.definitions.size(), 1 + board_definitions);
  const auto& source = std::get<jo::SystemSource>(*view.definitions[0].source);
  EXPECT_EQ(source.modules.size(), 6u);
  EXPECT_EQ(source.modules[0].instance_binding,
            jo::InstanceBinding(jo::Unresolved{"Native module has no prepared child project"}));
  EXPECT_TRUE(std::holds_alternative<jo::ExactInstance>(source.modules[1].instance_binding));
  EXPECT_EQ(source.modules[5].instance_binding, jo::InstanceBinding(jo::NotApplicable{"Native module has no child project"}));

}

TEST(SystemPreparation, ABoardThatIsGoneIsAMessageAndOneCompileDiagnostic) {
  const norvex::testing::ScopedTempDir dir;
  const auto fixture = testing::write_system_fixture(fs::canonical(dir.path()), {});
  fs::remove(fixture.root / "Power" / "Power.PrjPcb");
  RecordingObserver observer;
  auto prepared = open_and_prepare_system(fixture.prjmbd, &observer);
  ASSERT_TRUE(prepared) << prepared.error().message();
  // Both Power modules name the board; the observer hears of it once, with its cause.
  ASSERT_GE(observer.events.size(), 2u);
  EXPECT_EQ(observer.events[0], "left out Power.PrjPcb: No such file or directory (os error 2)");
  EXPECT_EQ(observer.events[1], "started Sensor.PrjPcb");
  EXPECT_EQ(std::count_if(observer.events.begin(), observer.events.end(),
                          [](const std::string& e) { return e.starts_with("left out Power"); }),
            1);
  const auto& gaps = prepared->structural_graph.graph().gaps;
  EXPECT_EQ(std::count(gaps.begin(), gaps.end(), "child_compile_failed: child project Power/Power.PrjPcb did not compile (compile)"), 1);
  EXPECT_EQ(gaps.front(), "SYSTEMID\\2: child preparation failed (" + (fixture.root / "Power" / "Power.PrjPcb").string() +
                              ": No such file or directory (os error 2))");
  EXPECT_EQ(prepared->children.size(), 1u);
}

// A page of a board inside the system goes to the board's own producer, which compiles the
// board again and finds its root Design equal to the system's child at the path; the board's
// compile realizes no page yet, so the producer stops at the page, as a failure of that child.
TEST(SystemPreparation, ABoardPageGoesThroughTheBoardsOwnGraphicsProducer) {
  const norvex::testing::ScopedTempDir dir;
  const auto fixture = testing::write_system_fixture(fs::canonical(dir.path()), {});
  auto prepared = open_and_prepare_system(fixture.prjmbd);
  ASSERT_TRUE(prepared) << prepared.error().message();
  const auto power = std::find_if(prepared->instances.begin(), prepared->instances.end(), [&](const auto& instance) {
    return prepared->children[instance.child_index].project_path.filename() == "Power.PrjPcb";
  });
  ASSERT_NE(power, prepared->instances.end());
  const std::vector<std::string> path{power->id};
  const auto graphics = prepare_system_graphics(*prepared, "P", path, {});
  ASSERT_FALSE(graphics);
  ASSERT_TRUE(std::holds_alternative<SystemGraphicsError::Child>(graphics.error().kind)) << graphics.error().message();
  EXPECT_TRUE(graphics.error().message().ends_with("unknown realized schematic page: P")) << graphics.error().message();
  EXPECT_EQ(prepare_system_graphics(*prepared, "P", std::vector<std::string>{"nowhere"}, {}).error().message(),
            "composite instance path unavailable");
}

project::ModuleResolution resolved_at(std::int32_t module, const fs::path& path) {
  project::ModuleResolution resolution;
  resolution.module_id = {"S", {module}};
  prjmbd::PrjMbdMember member;
  member.resolved_path = path.string();
  resolution.resolved = member;
  return resolution;
}

// On a host that tells case apart, two boards whose paths differ only in case would share one
// definition identity; the second is left out rather than shadowed.
TEST(SystemPreparation, BoardsDifferingOnlyInCaseAreNotBothPrepared) {
  const norvex::testing::ScopedTempDir dir;
  const fs::path root = fs::canonical(dir.path());
  testing::write_small_board(root / "Power", "Power", {"GND"});
  testing::write_small_board(root / "power", "Power", {"GND"});
  fs::rename(root / "power" / "Power.PrjPcb", root / "power" / "power.prjpcb");
  RecordingObserver observer;
  const std::vector resolutions = {resolved_at(1, root / "Power" / "Power.PrjPcb"), resolved_at(2, root / "power" / "power.prjpcb"),
                                   resolved_at(3, root / "Power" / "." / "Power.PrjPcb")};
  const PreparedBoards boards = prepare_child_boards(resolutions, &observer);
  ASSERT_EQ(boards.children.size(), 1u);
  // One board started and finished, the second left out; the third module is the first's.
  EXPECT_EQ(observer.events.size(), 3u);
  ASSERT_EQ(boards.messages.size(), 1u);
  EXPECT_EQ(boards.messages[0], "S\\2: child preparation failed (definition identity " + boards.children[0].definition_identity +
                                    " is already prepared for " + (root / "Power" / "Power.PrjPcb").string() + ")");
}

TEST(SystemPreparation, WithoutASystemDocumentTheProjectsDiagnosticsStand) {
  const norvex::testing::ScopedTempDir dir;
  const fs::path prjmbd = fs::canonical(dir.path()) / "Empty.PrjMbd";
  std::ofstream(prjmbd) << "[Document1]\r\nDocumentPath=Board.PrjPcb\r\n";
  auto opened = project::open_multiboard_project(prjmbd);
  ASSERT_TRUE(opened);
  auto prepared = prepare_multiboard_system(std::move(*opened));
  ASSERT_TRUE(prepared) << prepared.error().message();
  EXPECT_TRUE(prepared->children.empty() && prepared->endpoints.empty());
  EXPECT_EQ(prepared->net_graph.diagnostics, prepared->project.prjmbd.diagnostics);
  ASSERT_EQ(prepared->compiled_view.view.definitions.size(), 1u);
  const auto& source = std::get<jo::SystemSource>(*prepared->compiled_view.view.definitions[0].source);
  EXPECT_EQ(source.issues.back().reason, "System document source unavailable");
}

}  // namespace
}  // namespace norvex::multiboard::system
