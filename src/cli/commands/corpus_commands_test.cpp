#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/commands/commands.hpp"
#include "cli/compilation_test_support.hpp"
#include "cli/program_runner_test_support.hpp"
#include "core/json.hpp"
#include "core/testing_corpus.hpp"
#include "core/testing_temp_dir.hpp"
#include "design/budgets.hpp"
#include "platform/files.hpp"

namespace norvex::cli {
namespace {

namespace fs = std::filesystem;
using norvex::testing::run_program_process;

std::vector<fs::path> corpus_sheets() {
  std::vector<fs::path> sheets;
  for (const auto& entry : fs::directory_iterator(testing::corpus_project_folder() / "Schematics")) {
    sheets.push_back(entry.path());
  }
  std::sort(sheets.begin(), sheets.end());
  return sheets;
}

// Every sheet of the real project prints as strict JSON, in both forms, and the same bytes on a
// second run.
TEST(RealProjectCommands, JsonDumpPrintsEverySheet) {
  const auto sheets = corpus_sheets();
  ASSERT_EQ(sheets.size(), 10u) << testing::corpus_project_folder();
  for (const auto& sheet : sheets) {
    for (bool tagged : {false, true}) {
      std::vector<std::string> args{"json-dump"};
      if (tagged) args.push_back("--tagged");
      args.push_back(sheet.string());
      const auto first = run_program_process(args);
      ASSERT_EQ(first.status, 0) << sheet << ": " << first.err;
      EXPECT_EQ(first.err, "") << sheet;
      EXPECT_TRUE(core::parse_json_strict(first.out).has_value()) << sheet;
      if (!tagged) EXPECT_EQ(run_program_process(args).out, first.out) << sheet;
    }
  }
}

// The project's symbols are extracted sheet by sheet, and the footprints of the panel board it
// names (its two kinds of fiducial); the main board, which is not there, is passed over. Each
// library written reopens (through the command's handler in a forked child of the test: what is
// checked is the library, not a start of the program).
TEST(RealProjectCommands, ExtractTakesEverySymbolAndFootprintOfTheProject) {
  testing::ScopedTempDir dir;
  const auto out = dir.path() / "out";
  const auto result = run_program_process(
      {"extract", (testing::corpus_project_folder() / testing::kCorpusProjectFile).string(), "-o", out.string()});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.err.find("Found 10 SchDoc file(s) in project\n"), std::string::npos) << result.err;
  const fs::path panel = testing::corpus_project_folder() / "PCB" / "LimeSDR-Mini_2v4_Rounded_panel.PcbDoc";
  EXPECT_TRUE(result.err.ends_with("Total symbols: 59 successful, 0 failed\nFound 1 PcbDoc file(s) in project\n"
                                   "Extracting footprints from: " + panel.string() +
                                   "\n  Created 2 individual PcbLib file(s)\nTotal boards: 1 successful, 0 failed\n"))
      << result.err;
  EXPECT_EQ(result.err.find("FAILED"), std::string::npos) << result.err;

  std::size_t libraries = 0;
  for (const auto& entry : fs::recursive_directory_iterator(out)) {
    if (entry.path().extension() != ".SchLib") continue;
    ++libraries;
    const auto reopened = norvex::testing::run_forked([&] { return run_json_dump_command({"json-dump", entry.path().string()}); });
    EXPECT_EQ(reopened.status, 0) << entry.path() << ": " << reopened.err;
  }
  EXPECT_EQ(libraries, 59u);
  std::set<std::string> footprints;
  for (const auto& entry : fs::recursive_directory_iterator(out)) {
    if (entry.path().extension() != ".PcbLib") continue;
    footprints.insert(entry.path().filename().string());
    const auto reopened = norvex::testing::run_forked(
        [&] { return run_split_command({"split", entry.path().string(), "-o", (dir.path() / "reopened").string()}); });
    EXPECT_EQ(reopened.status, 0) << entry.path() << ": " << reopened.err;
    EXPECT_NE(reopened.out.find("Found 1 footprint(s)\n"), std::string::npos) << entry.path() << ": " << reopened.out;
  }
  EXPECT_EQ(footprints, (std::set<std::string>{"FIDUCIAL.PcbLib", "FIDUCIAL_2.PcbLib"}));
}

fs::path corpus_project() { return testing::corpus_project_folder() / testing::kCorpusProjectFile; }

// The project first, then its sheets.
std::vector<fs::path> corpus_inputs() {
  std::vector<fs::path> inputs{corpus_project()};
  const auto sheets = corpus_sheets();
  inputs.insert(inputs.end(), sheets.begin(), sheets.end());
  return inputs;
}

// The same pairs as the compiled design model lists its components.
std::multiset<Placement> model_placements(std::string_view model_text) {
  std::multiset<Placement> placements;
  const auto model = core::parse_json_strict(model_text);
  if (!model) return placements;
  for (const auto& component : model->find("components")->as_array()) {
    placements.emplace(component.find("display_designator")->as_string(), component.find("footprint")->as_string());
  }
  return placements;
}

// One input of the real project: the project itself (0) or one of its sheets; each is a test of
// its own so that they run beside each other.
class RealProjectInput : public ::testing::TestWithParam<std::size_t> {};

// An input's compiled design model is made once per ctest run: the entry that publishes the
// input's products (and compares two runs of them) leaves it in the folder ctest names here, and
// the entries that compare a compilation with the models read it there. Run by hand, without
// the folder, a test makes the model itself.
std::optional<fs::path> shared_model_file(const fs::path& input) {
  const char* folder = std::getenv("NORVEX_REAL_PROJECT_MODELS");
  if (folder == nullptr || *folder == '\0') return std::nullopt;
  return fs::path(folder) / (input.filename().string() + ".compiled.json");
}

// The compiled design model of the project or a sheet, as `semantic-compile compiled-json` gives
// it; empty (and a failure recorded) when the command fails.
std::string input_model(const fs::path& input) {
  if (const auto shared = shared_model_file(input)) {
    if (auto text = platform::read_file(*shared)) return std::move(*text);
  }
  const auto model = run_program_process({"semantic-compile", "compiled-json", input.string()});
  EXPECT_EQ(model.status, 0) << input << ": " << model.err;
  return model.status == 0 ? model.out : std::string();
}

// The input compiles: status 0, only the two progress lines (and the project's missing board), a
// strict JSON compilation of the one design with its three coverage notes first, the same bytes on
// a second run, and every component the compiled design model lists appears once with its
// designator and footprint.
TEST_P(RealProjectInput, CompilesToTheSameValidatedDesignOnEachRun) {
  const fs::path input = corpus_inputs().at(GetParam());
  testing::ScopedTempDir dir;
  std::vector<std::string> texts;
  for (const char* run : {"first", "second"}) {
    const fs::path output = dir.path() / (std::string(run) + ".json");
    const auto result = run_program_process({"compile", input.string(), "-o", output.string()});
    EXPECT_EQ(result.out, "") << input;
    EXPECT_EQ(result.status, 0) << input << ": " << result.err;
    // The project lists a board document that its folder here does not hold (the panel beside it
    // is there): the compile names it.
    const std::string board = input.extension() == ".PrjPcb"
                                  ? "Warning: project board document names no file: " +
                                        (input.parent_path() / "PCB" / "LimeSDR-Mini_2v4_Rounded.PcbDoc").string() +
                                        ", in " + input.string() + "\n"
                                  : "";
    EXPECT_EQ(result.err, "Preparing compilation: " + input.string() + "\n" + board + "Compilation: " + output.string() + "\n");
    ASSERT_TRUE(fs::exists(output)) << input;
    texts.push_back(platform::read_file(output).value_or(""));
  }
  ASSERT_TRUE(texts[0].ends_with("}\n") && !texts[0].ends_with("\n\n")) << input;
  EXPECT_EQ(texts[0], texts[1]) << input;
  EXPECT_TRUE(design::internal::project::validate_strict_json(texts[0], {}).has_value()) << input;
  const auto compilation = core::parse_json_strict(texts[0]);
  ASSERT_TRUE(compilation.has_value()) << input;
  EXPECT_EQ(compilation->find("root_definition_ref")->as_string(), "design") << input;
  const auto& definitions = compilation->find("definitions")->as_array();
  ASSERT_EQ(definitions.size(), 1u) << input;
  const auto& issues = definitions.front().find("issues")->as_array();
  ASSERT_GE(issues.size(), 3u) << input;
  const std::vector<std::string> areas{"schematic", "components", "schematic"};
  for (std::size_t i = 0; i < areas.size(); ++i) {
    EXPECT_EQ(issues[i].find("kind")->as_string(), "coverage") << input;
    EXPECT_EQ(issues[i].find("area")->as_string(), areas[i]) << input;
  }

  const std::string model_text = input_model(input);
  ASSERT_FALSE(model_text.empty()) << input;
  const auto placements = compiled_placements(*compilation);
  EXPECT_EQ(placements, model_placements(model_text)) << input;
  std::set<std::string> designators;
  for (const auto& [designator, footprint] : placements) {
    EXPECT_FALSE(designator.empty()) << input;
    EXPECT_TRUE(designators.insert(designator).second) << input << ": " << designator << " twice";
  }
  if (GetParam() != 0) return;
  // The project's components are its sheets' taken together, a part drawn on several sheets
  // (IC1's units are on three) once.
  EXPECT_EQ(placements.size(), 439u);
  EXPECT_TRUE(placements.contains({"C2", "CAP0402"}));
  std::set<Placement> sheets_together;
  for (const auto& sheet : corpus_sheets()) {
    const std::string model_of_sheet = input_model(sheet);
    ASSERT_FALSE(model_of_sheet.empty()) << sheet;
    const auto found = model_placements(model_of_sheet);
    sheets_together.insert(found.begin(), found.end());
  }
  EXPECT_EQ(sheets_together, std::set<Placement>(placements.begin(), placements.end()));
}

// Every product of semantic-compile is published for the input, nothing printed beside it, as
// strict JSON, and a second run writes the same bytes.
TEST_P(RealProjectInput, PublishesEverySemanticProductTheSameOnEachRun) {
  const fs::path input = corpus_inputs().at(GetParam());
  const std::string documents = GetParam() == 0 ? "10" : "1";
  testing::ScopedTempDir dir;
  const auto shared = shared_model_file(input);
  if (shared) fs::remove(*shared);
  const std::vector<std::pair<std::string, std::string>> modes{
      {"summary", R"({"logical_document_count":)" + documents + R"(,"physical_document_count":)" + documents + ","},
      {"compiled-json", "{"},
      {"netlist-json", R"({"schema":"norvex_tembly.netlist.b0",)"},
      {"design-json", "{"},
      {"bom-json", R"({"schema":"norvex_tembly.schematic_bom.a0",)"}};
  for (const auto& [mode, start] : modes) {
    std::vector<std::string> texts;
    for (const char* run : {"first", "second"}) {
      const fs::path output = dir.path() / (mode + "-" + run + ".json");
      const auto result = run_program_process({"semantic-compile", mode, input.string(), "--output", output.string()});
      EXPECT_EQ(result.status, 0) << input << " " << mode << ": " << result.err;
      EXPECT_EQ(result.out, "") << mode;
      EXPECT_EQ(result.err, "") << mode;
      ASSERT_TRUE(fs::exists(output)) << mode;
      texts.push_back(platform::read_file(output).value_or(""));
    }
    EXPECT_TRUE(texts[0].starts_with(start)) << input << " " << mode << ": " << texts[0].substr(0, 200);
    const bool strict = design::internal::project::validate_strict_json(texts[0], {}).has_value();
    EXPECT_TRUE(strict) << input << " " << mode;
    EXPECT_EQ(texts[0], texts[1]) << input << " " << mode;
    // Published for the other entries only once both runs agreed; whole or not at all.
    if (shared && mode == "compiled-json" && strict && texts[0] == texts[1]) {
      fs::create_directories(shared->parent_path());
      const fs::path staged = shared->string() + ".partial";
      norvex::testing::write_test_file(staged, texts[0]);
      fs::rename(staged, *shared);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Inputs, RealProjectInput, ::testing::Range<std::size_t>(0, 11));

}  // namespace
}  // namespace norvex::cli
