#include "design/internal/compiled_graph/projection/compile_projection.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/testing_temp_dir.hpp"
#include "design/internal/compiled_graph/projection/projection_test_support.hpp"
#include "design/internal/source/native_loader.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"

namespace norvex::design::internal::compiled_graph::projection {
namespace {

namespace fs = std::filesystem;
using namespace testing;

// One sheet, alone and in a project: U1 drawn as part 2 in display mode 1 with two pins and one
// line per part.
void write_board(const fs::path& root) {
  std::vector<std::string> records{
      std::string(sch::schdoc::testing::kSheet),
      "|RECORD=1|OwnerIndex=0|UniqueID=CU1|CurrentPartId=2|PartCount=2|DisplayMode=1",
      "|RECORD=2|OwnerIndex=1|OwnerPartId=2|OwnerPartDisplayMode=1|UniqueID=PIN1|Designator=1|Name=A",
      "|RECORD=2|OwnerIndex=1|OwnerPartId=2|OwnerPartDisplayMode=1|UniqueID=PIN2|Designator=2|Name=B",
      "|RECORD=13|OwnerIndex=1|OwnerPartId=2|OwnerPartDisplayMode=1|UniqueID=LN2",
      "|RECORD=13|OwnerIndex=1|OwnerPartId=1|OwnerPartDisplayMode=1|UniqueID=LN1",
  };
  std::ofstream(root / "Sheet.SchDoc", std::ios::binary)
      << sch::schdoc::testing::compound_file({{"FileHeader", sch::schdoc::testing::warehouse(records)}});
  std::ofstream(root / "Board.PrjPcb", std::ios::binary) << "[Document1]\r\nDocumentPath=Sheet.SchDoc\r\n";
}

// The finished compile of that sheet: U1 on its one page and the net of pin 1.
CompiledDesign compiled_board() {
  CompiledDesign d;
  d.logical_documents = {{.id = "L0", .source_path = "Sheet.SchDoc", .file_name = "Sheet.SchDoc", .ordinal = 0}};
  d.physical_documents = {physical_document("D0", "L0", "Sheet.SchDoc", 0)};
  CompiledComponentRow u1;
  u1.id = "C0";
  u1.logical_document_id = "L0";
  u1.physical_document_id = "D0";
  u1.source_object_id = "CU1";
  u1.logical_designator = u1.physical_designator = "U1";
  u1.display_designator = "U1B";
  u1.current_part_id = 2;
  d.components = {u1};
  CompiledNetTerminal pin = pin_terminal("T.U1.1", "CU1", "1");
  pin.pin_name = "A";
  d.nets = {local_net("N0", "D0", {pin}, {})};
  return d;
}

TEST(CompileProjection, ProjectsAWrittenSheetThroughItsLoadedSources) {
  const norvex::testing::ScopedTempDir dir;
  write_board(dir.path());
  const auto alone = source::load_native_schematics(dir.path(), "Sheet.SchDoc", {});
  ASSERT_TRUE(alone.has_value()) << alone.error().structured();
  const CompiledDesign design = compiled_board();

  // U1 drawn as part 2 in display mode 1, and a body without UID.
  const std::vector<ComponentBody> bodies{{"C0", "L0", "D0", "CU1", "U1", "U1", "U1B", 2, 1},
                                          {"C1", "L0", "D0", "", "U1", "U1", "U1B", 2, 1}};
  const auto output = project_compiled_schematic_graph(*alone, design, bodies, 0, {}, nullptr);
  ASSERT_TRUE(output.has_value()) << output.error().structured();
  const CompiledSchematicGraph& g = output->graph;
  ASSERT_EQ(g.component_occurrences.size(), 1u);
  EXPECT_EQ(g.component_occurrences[0].unit, 2);
  EXPECT_EQ(g.component_occurrences[0].body_style, 1);
  std::vector<std::string> drawn;
  for (const auto& link : g.graphical_artifact_links) {
    if (link.target_type == "sch.component_occurrence") drawn.push_back(link.element_id);
  }
  EXPECT_EQ(drawn, std::vector<std::string>{"LN2"});
  ASSERT_EQ(g.terminal_occurrences.size(), 1u);
  EXPECT_EQ(g.terminal_occurrences[0].component_occurrence_ref, g.component_occurrences[0].id);
  ASSERT_EQ(output->diagnostics.size(), 1u);
  EXPECT_EQ(output->diagnostics[0].code, "missing_component_source_identity");
  EXPECT_EQ(output->diagnostics[0].source_id, "C1");
  // A compile keeps the graph to its end: no list of it keeps the room it grew into.
  const auto tight = [](const auto& rows) { return rows.capacity() == rows.size(); };
  EXPECT_TRUE(tight(g.page_occurrences));
  EXPECT_TRUE(tight(g.component_occurrences));
  EXPECT_TRUE(tight(g.local_net_occurrences));
  EXPECT_TRUE(tight(g.terminal_occurrences));
  EXPECT_TRUE(tight(g.graphical_artifact_links));

  // Read through its project, the same sheet is named by the project file: other ids, the same
  // on every run.
  const auto in_project = source::load_native_project(dir.path(), "Board.PrjPcb", {});
  ASSERT_TRUE(in_project.has_value()) << in_project.error().structured();
  const auto first = project_compiled_schematic_graph(*in_project, design, bodies, 0, {}, nullptr);
  const auto second = project_compiled_schematic_graph(*in_project, design, bodies, 0, {}, nullptr);
  ASSERT_TRUE(first.has_value()) << first.error().structured();
  ASSERT_TRUE(second.has_value());
  EXPECT_NE(first->graph.component_occurrences[0].id, g.component_occurrences[0].id);
  EXPECT_EQ(first->graph, second->graph);
}

}  // namespace
}  // namespace norvex::design::internal::compiled_graph::projection
