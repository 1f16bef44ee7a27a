#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cli/program_runner_test_support.hpp"
#include "core/json.hpp"
#include "core/testing_corpus.hpp"
#include "core/testing_temp_dir.hpp"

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

// The project's symbols are extracted sheet by sheet; each library written reopens.
TEST(RealProjectCommands, ExtractTakesEverySymbolOfTheProject) {
  testing::ScopedTempDir dir;
  const auto out = dir.path() / "out";
  const auto result = run_program_process(
      {"extract", (testing::corpus_project_folder() / testing::kCorpusProjectFile).string(), "-o", out.string()});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_NE(result.err.find("Found 10 SchDoc file(s) in project\n"), std::string::npos) << result.err;
  EXPECT_TRUE(result.err.ends_with("Total symbols: 59 successful, 0 failed\n")) << result.err;
  EXPECT_EQ(result.err.find("FAILED"), std::string::npos) << result.err;

  std::size_t libraries = 0;
  for (const auto& entry : fs::recursive_directory_iterator(out)) {
    if (entry.path().extension() != ".SchLib") continue;
    ++libraries;
    const auto reopened = run_program_process({"json-dump", entry.path().string()});
    EXPECT_EQ(reopened.status, 0) << entry.path() << ": " << reopened.err;
  }
  EXPECT_EQ(libraries, 59u);
}

// The real project and each of its sheets are prepared and their compilation context filled.
// The four diagram sheets (no component pins) publish their product, only the two progress lines
// printed and the same bytes on a second run. The project and the other sheets stop at the
// engineering terminals, which find no pin records in the source views this build fills: status
// 1, that text, nothing on standard output and no output file.
TEST(RealProjectCommands, CompilePublishesTheDiagramSheetsAndEndsCleanlyWhereThisBuildsCompileEnds) {
  testing::ScopedTempDir dir;
  const std::set<std::string> published{"01_Block_Diagram.SchDoc", "02_Power_Diagram.SchDoc", "03_Clock_Diagram.SchDoc",
                                        "04_RF_Diagram.SchDoc"};
  std::vector<fs::path> inputs{testing::corpus_project_folder() / "LimeSDR-Mini_2v4.PrjPcb"};
  const auto sheets = corpus_sheets();
  inputs.insert(inputs.end(), sheets.begin(), sheets.end());
  for (const auto& input : inputs) {
    const bool publishes = published.contains(input.filename().string());
    std::vector<std::string> texts;
    for (const char* run : {"first", "second"}) {
      const fs::path output = dir.path() / (input.stem().string() + "-" + run + ".json");
      const auto result = run_program_process({"compile", input.string(), "-o", output.string()});
      const std::string started = "Preparing compilation: " + input.string() + "\n";
      EXPECT_EQ(result.out, "") << input;
      if (!publishes) {
        EXPECT_EQ(result.status, 1) << input << ": " << result.err;
        EXPECT_EQ(result.err, started + "Compilation failed: terminal source pin handle unavailable\n");
        EXPECT_FALSE(fs::exists(output)) << input;
        continue;
      }
      EXPECT_EQ(result.status, 0) << input << ": " << result.err;
      EXPECT_EQ(result.err, started + "Compilation: " + output.string() + "\n");
      ASSERT_TRUE(fs::exists(output)) << input;
      std::ifstream in(output, std::ios::binary);
      texts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (!publishes) continue;
    ASSERT_EQ(texts.size(), 2u) << input;
    EXPECT_TRUE(texts[0].starts_with("{")) << input << ": " << texts[0].substr(0, 200);
    EXPECT_EQ(texts[0], texts[1]) << input;
  }
}

// Every product of semantic-compile is published for the project, nothing printed beside it,
// and a second run writes the same bytes.
TEST(RealProjectCommands, SemanticCompilePublishesEveryProductTheSameOnEachRun) {
  testing::ScopedTempDir dir;
  const std::string project = (testing::corpus_project_folder() / "LimeSDR-Mini_2v4.PrjPcb").string();
  const std::vector<std::pair<std::string, std::string>> modes{
      {"summary", R"({"logical_document_count":10,"physical_document_count":10,)"},
      {"compiled-json", "{"},
      {"netlist-json", R"({"schema":"norvex_tembly.netlist.b0",)"},
      {"design-json", "{"},
      {"bom-json", R"({"schema":"norvex_tembly.schematic_bom.a0",)"}};
  for (const auto& [mode, start] : modes) {
    std::vector<std::string> texts;
    for (const char* run : {"first", "second"}) {
      const fs::path output = dir.path() / (mode + "-" + run + ".json");
      const auto result = run_program_process({"semantic-compile", mode, project, "--output", output.string()});
      EXPECT_EQ(result.status, 0) << mode << ": " << result.err;
      EXPECT_EQ(result.out, "") << mode;
      EXPECT_EQ(result.err, "") << mode;
      ASSERT_TRUE(fs::exists(output)) << mode;
      std::ifstream in(output, std::ios::binary);
      texts.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    EXPECT_TRUE(texts[0].starts_with(start)) << mode << ": " << texts[0].substr(0, 200);
    EXPECT_EQ(texts[0], texts[1]) << mode;
  }
}

}  // namespace
}  // namespace norvex::cli
