#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// Until the compile reaches its end, the real project and each of its sheets fail the compile
// command cleanly with the compile's own text: status 1, nothing on standard output and no
// output file.
TEST(RealProjectCommands, CompileEndsCleanlyWhereThisBuildsCompileEnds) {
  testing::ScopedTempDir dir;
  std::vector<fs::path> inputs{testing::corpus_project_folder() / "LimeSDR-Mini_2v4.PrjPcb"};
  const auto sheets = corpus_sheets();
  inputs.insert(inputs.end(), sheets.begin(), sheets.end());
  for (const auto& input : inputs) {
    const fs::path output = dir.path() / "compiled.json";
    const auto result = run_program_process({"compile", input.string(), "-o", output.string()});
    EXPECT_EQ(result.status, 1) << input << ": " << result.err;
    EXPECT_EQ(result.out, "") << input;
    const std::string started = "Preparing compilation: " + input.string() + "\nCompilation failed: ";
    EXPECT_TRUE(result.err.starts_with(started)) << result.err;
    EXPECT_NE(result.err.find("prepared compiled view is not available in this build"), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(output)) << input;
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
