#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "cli/program_runner_test_support.hpp"
#include "core/json.hpp"
#include "core/testing_temp_dir.hpp"
#include "platform/files.hpp"

namespace norvex::cli {
namespace {

namespace fs = std::filesystem;
using norvex::testing::run_program_process;

fs::path example_project() { return fs::path(NORVEX_SOURCE_DIR) / "examples" / "board" / "Example.PrjPcb"; }

// The example board project that ./run compiles by default: two sheets, the filter sheet placed
// twice, six parts each with its footprint and a physical designator of its own (each channel's
// parts carry the channel's name), no diagnostic; it compiles with status 0.
TEST(ExampleProject, CompilesWithoutDiagnostics) {
  const auto summary = run_program_process({"semantic-compile", "summary", example_project().string()});
  ASSERT_EQ(summary.status, 0) << summary.err;
  EXPECT_EQ(summary.out,
            R"({"logical_document_count":2,"physical_document_count":3,"sheet_symbol_count":2,)"
            R"("physical_sheet_symbol_count":2,"component_count":6,"net_count":27,"flattened_net_count":6,)"
            R"("diagnostic_count":0,"has_errors":false,"has_warnings":false})"
            "\n");

  norvex::testing::ScopedTempDir dir;
  const auto compiled = run_program_process({"compile", example_project().string(), "-o", (dir.path() / "c.json").string()});
  EXPECT_EQ(compiled.status, 0) << compiled.err;

  const auto bom = run_program_process({"semantic-compile", "bom-json", example_project().string()});
  ASSERT_EQ(bom.status, 0) << bom.err;
  const auto parsed = core::parse_json_strict(bom.out);
  ASSERT_TRUE(parsed.has_value());
  std::multiset<std::pair<std::string, std::string>> parts;
  for (const auto& component : parsed->find("components")->as_array()) {
    parts.emplace(component.find("physical_designator")->as_string(), component.find("footprint")->as_string());
  }
  EXPECT_EQ(parts, (std::multiset<std::pair<std::string, std::string>>{{"C1_CH_A", "CAP0603"},
                                                                         {"C1_CH_B", "CAP0603"},
                                                                         {"J1", "HDR1X4"},
                                                                         {"J2", "HDR1X2"},
                                                                         {"R1_CH_A", "RES0603"},
                                                                         {"R1_CH_B", "RES0603"}}));
}

// Each channel's nets reach the headers through its sheet entries, and GND joins every sheet.
TEST(ExampleProject, ChannelsConnectThroughTheirSheetEntries) {
  const auto netlist = run_program_process({"semantic-compile", "netlist-json", example_project().string()});
  ASSERT_EQ(netlist.status, 0) << netlist.err;
  const auto parsed = core::parse_json_strict(netlist.out);
  ASSERT_TRUE(parsed.has_value());
  std::map<std::string, std::multiset<std::string>> pins_of;
  for (const auto& net : parsed->find("nets")->as_array()) {
    auto& pins = pins_of[net.find("name")->as_string()];
    for (const auto& pin : net.find("graphical")->find("pins")->as_array()) {
      pins.insert(pin.find("designator")->as_string() + "." + pin.find("pin")->as_string());
    }
  }
  EXPECT_EQ(pins_of["OUT1"], (std::multiset<std::string>{"C1_CH_A.1", "J2.1", "R1_CH_A.2"}));
  EXPECT_EQ(pins_of["OUT2"], (std::multiset<std::string>{"C1_CH_B.1", "J2.2", "R1_CH_B.2"}));
  EXPECT_EQ(pins_of["GND"], (std::multiset<std::string>{"C1_CH_A.2", "C1_CH_B.2", "J1.4"}));
  EXPECT_EQ(pins_of["NetJ1_2"], (std::multiset<std::string>{"J1.2", "R1_CH_A.1"}));
  EXPECT_EQ(pins_of["NetJ1_3"], (std::multiset<std::string>{"J1.3", "R1_CH_B.1"}));
  EXPECT_EQ(pins_of["VCC"], (std::multiset<std::string>{"J1.1"}));
  EXPECT_EQ(pins_of.size(), 6u);
}

// The example draws every object exactly: each of its three pages (the filter sheet once per
// channel) is written with no object drawn approximately, and the console names none.
TEST(ExampleProject, EveryPageIsDrawnExactly) {
  norvex::testing::ScopedTempDir dir;
  const auto review = run_program_process({"design", example_project().string(), "-o", (dir.path() / "review").string()});
  ASSERT_EQ(review.status, 0) << review.err;
  EXPECT_EQ(review.err.find("Page approximated"), std::string::npos) << review.err;
  const auto manifest = platform::read_file(dir.path() / "review" / "design_review_manifest.json");
  ASSERT_TRUE(manifest.has_value());
  const auto parsed = core::parse_json_strict(*manifest);
  ASSERT_TRUE(parsed.has_value());
  int pages = 0;
  for (const auto& artifact : parsed->find("artifacts")->as_array()) {
    if (artifact.find("kind")->as_string() != "schematic_graphics") continue;
    ++pages;
    EXPECT_EQ(artifact.find("status")->as_string(), "written");
    EXPECT_EQ(artifact.find("approximated_objects")->as_number().unsigned_value(), 0u);
  }
  EXPECT_EQ(pages, 3);
}

// The README's refactor example as written: the shipped field map renames the label OUT1 and its
// net, the preview holds, and the applied candidate is verified; the example is left as it was.
TEST(ExampleProject, TheShippedFieldMapRenamesALabelAndIsVerified) {
  const fs::path board = example_project().parent_path();
  const auto before = platform::read_file(board / "Top.SchDoc");
  ASSERT_TRUE(before.has_value());
  norvex::testing::ScopedTempDir dir;
  const auto preview = run_program_process({"refactor", example_project().string(), "--field-map",
                                            (board / "renames.csv").string(), "--output", (dir.path() / "p").string()});
  ASSERT_EQ(preview.status, 0) << preview.err;
  EXPECT_NE(preview.out.find("Authored fields selected for rename: 1"), std::string::npos) << preview.out;

  const fs::path renamed = dir.path() / "renamed";
  const auto applied = run_program_process({"refactor", example_project().string(), "--field-map",
                                            (board / "renames.csv").string(), "--output", renamed.string(), "--apply"});
  ASSERT_EQ(applied.status, 0) << applied.err;
  EXPECT_TRUE(fs::is_regular_file(renamed / "VERIFIED.txt")) << applied.out;
  const auto netlist =
      run_program_process({"semantic-compile", "netlist-json", (renamed / "candidate" / "Example.PrjPcb").string()});
  ASSERT_EQ(netlist.status, 0) << netlist.err;
  EXPECT_NE(netlist.out.find("\"OUT_A\""), std::string::npos);
  EXPECT_EQ(netlist.out.find("\"OUT1\""), std::string::npos);
  const auto after = platform::read_file(board / "Top.SchDoc");
  ASSERT_TRUE(after.has_value());
  EXPECT_EQ(*after, *before);
}

}  // namespace
}  // namespace norvex::cli
