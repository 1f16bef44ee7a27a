/*
 * Runs the program on the example board project and compares its summary, parts list and netlist
 * with fixed values. Each test starts the program anew and reads its standard output, so the tests
 * share only the project's path. A change to the example's sheets, parts or wiring has to be
 * carried into these expectations.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "cli/program_runner_test_support.hpp"
#include "core/json.hpp"
#include "core/testing_temp_dir.hpp"

namespace norvex::cli {
namespace {

namespace fs = std::filesystem;
using norvex::testing::run_program_process;

fs::path example_project() { return fs::path(NORVEX_SOURCE_DIR) / "examples" / "board" / "Example.PrjPcb"; }

// The example board project that ./run compiles by default: two sheets, the filter sheet placed
// twice, six parts each with its footprint; it compiles with status 0. Its one diagnostic, a
// warning, tells that the two channels give R1 and C1 twice.
TEST(ExampleProject, CompilesWithOneWarning) {
  const auto summary = run_program_process({"semantic-compile", "summary", example_project().string()});
  ASSERT_EQ(summary.status, 0) << summary.err;
  // The output is compared as one string, so key order and the final newline count as well. The
  // filter sheet is one logical document but two physical ones, which with the top sheet makes 2
  // and 3.
  EXPECT_EQ(summary.out,
            R"({"logical_document_count":2,"physical_document_count":3,"sheet_symbol_count":2,)"
            R"("physical_sheet_symbol_count":2,"component_count":6,"net_count":30,"flattened_net_count":7,)"
            R"("diagnostic_count":1,"has_errors":false,"has_warnings":true})"
            "\n");

  // The compiled file goes to a temporary folder and is not read back; the exit status alone is
  // checked.
  norvex::testing::ScopedTempDir dir;
  const auto compiled = run_program_process({"compile", example_project().string(), "-o", (dir.path() / "c.json").string()});
  EXPECT_EQ(compiled.status, 0) << compiled.err;

  const auto bom = run_program_process({"semantic-compile", "bom-json", example_project().string()});
  ASSERT_EQ(bom.status, 0) << bom.err;
  const auto parsed = core::parse_json_strict(bom.out);
  ASSERT_TRUE(parsed.has_value());
  // A multiset keeps the equal pairs that the two channels give. A set would fold both R1 entries
  // into one and hide a lost channel.
  std::multiset<std::pair<std::string, std::string>> parts;
  for (const auto& component : parsed->find("components")->as_array()) {
    parts.emplace(component.find("designator")->as_string(), component.find("footprint")->as_string());
  }
  EXPECT_EQ(parts, (std::multiset<std::pair<std::string, std::string>>{{"C1", "CAP0603"},
                                                                         {"C1", "CAP0603"},
                                                                         {"J1", "HDR1X4"},
                                                                         {"J2", "HDR1X2"},
                                                                         {"R1", "RES0603"},
                                                                         {"R1", "RES0603"}}));
}

// Each channel's nets reach the headers through its sheet entries, and GND joins every sheet.
TEST(ExampleProject, ChannelsConnectThroughTheirSheetEntries) {
  const auto netlist = run_program_process({"semantic-compile", "netlist-json", example_project().string()});
  ASSERT_EQ(netlist.status, 0) << netlist.err;
  const auto parsed = core::parse_json_strict(netlist.out);
  ASSERT_TRUE(parsed.has_value());
  std::map<std::string, std::multiset<std::string>> pins_of;
  for (const auto& net : parsed->find("nets")->as_array()) {
    // Nets that share a name add their pins to one entry. An expected name that is absent gives an
    // empty multiset below, so the comparison fails without an exception.
    auto& pins = pins_of[net.find("name")->as_string()];
    for (const auto& pin : net.find("graphical")->find("pins")->as_array()) {
      pins.insert(pin.find("designator")->as_string() + "." + pin.find("pin")->as_string());
    }
  }
  // Both channels use the same designators, so the header pin, J2.1 or J2.2, is what tells OUT1
  // from OUT2.
  EXPECT_EQ(pins_of["OUT1"], (std::multiset<std::string>{"C1.1", "J2.1", "R1.2"}));
  EXPECT_EQ(pins_of["OUT2"], (std::multiset<std::string>{"C1.1", "J2.2", "R1.2"}));
  EXPECT_EQ(pins_of["GND"], (std::multiset<std::string>{"C1.2", "C1.2", "J1.4"}));
  EXPECT_EQ(pins_of["NetJ1_2"], (std::multiset<std::string>{"J1.2", "R1.1"}));
  EXPECT_EQ(pins_of["NetJ1_3"], (std::multiset<std::string>{"J1.3", "R1.1"}));
}

}  // namespace
}  // namespace norvex::cli
