// compile of a PrjMbd, run as the program on a system tree written by our own writers with the
// real board project copied in as Main/: the System compilation on standard output, the
// progress lines on standard error, and a board that fails to prepare left as a gap.

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "cli/preparation_progress.hpp"
#include "cli/program_runner_test_support.hpp"
#include "core/json.hpp"
#include "core/testing_corpus.hpp"
#include "core/testing_temp_dir.hpp"
#include "multiboard/system/system_fixture_test_support.hpp"

namespace norvex::cli {
namespace {

namespace fs = std::filesystem;
using multiboard::system::testing::write_system_fixture;

// Only the first test builds its tree through this helper, so it alone needs the corpus project;
// the gap test passes an empty value instead.
multiboard::system::testing::SystemFixture fixture_in(const fs::path& root) {
  return write_system_fixture(root, {norvex::testing::corpus_project_folder(),
                                     std::string(norvex::testing::kCorpusProjectFile), "Schematics/10_Misc.SchDoc"});
}

TEST(RealProjectSystemCompile, CompilesTheSystemWithEachBoardOnceAndReportsProgress) {
  const norvex::testing::ScopedTempDir dir;
  // The expected text is assembled from the fixture's paths, so the root is resolved first:
  // through a symbolic link the same file could be spelled two ways and the comparison would fail.
  const auto fixture = fixture_in(fs::canonical(dir.path()));
  const auto first = run_program_process({"compile", fixture.prjmbd.string()});
  ASSERT_EQ(first.status, 0) << first.err;

  // Paths go into the pattern with each dot, slash and backslash escaped, so "/t/a.b" becomes
  // "\/t\/a\.b" and its dot matches only a dot. Durations vary from run to run, so they are
  // matched by shape, digits with two decimals, and not by value.
  const std::regex expected_err(
      "Preparing compilation: " + std::regex_replace(fixture.prjmbd.string(), std::regex(R"([.\\/])"), R"(\$&)") +
      "\nPreparing board: LimeSDR-Mini_2v4\\.PrjPcb\nPrepared board: LimeSDR-Mini_2v4\\.PrjPcb \\([0-9]+\\.[0-9]{2}s\\)\n"
      "Preparing board: Power\\.PrjPcb\nPrepared board: Power\\.PrjPcb \\([0-9]+\\.[0-9]{2}s\\)\n"
      "Preparing board: Sensor\\.PrjPcb\nPrepared board: Sensor\\.PrjPcb \\([0-9]+\\.[0-9]{2}s\\)\n"
      // Radio, which the PrjMbd lists, is not in the fixture's tree.
      "Board project left out of the system: " +
      std::regex_replace((fixture.root / "Radio" / "Radio.PrjPcb").string(), std::regex(R"([.\\/])"), R"(\$&)") +
      ": No such file or directory \\(os error 2\\)\n"
      "Resolving system connector bindings\\.\\.\\.\n"
      // What the fixture's system document holds amiss, a line per document and code.
      "((Warning: System\\.(MbsDoc|PrjMbd): [a-z_]+, [0-9]+ warnings?|Error: System\\.(MbsDoc|PrjMbd): [a-z_]+, [0-9]+ errors?)[^\n]*\n)+"
      "Building system graph and source relationships\\.\\.\\.\n");
  // The match covers the whole of standard error, so an extra, missing or reordered progress line
  // fails here. Only the run of findings is loose: one or more lines, with any code and count.
  EXPECT_TRUE(std::regex_match(first.err, expected_err)) << first.err;

  const auto json = core::parse_json_strict(first.out);
  ASSERT_TRUE(json) << first.out.substr(0, 200);
  const auto* root = json->find("root_definition_ref");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->as_string(), "system");
  const auto* definitions = json->find("definitions");
  ASSERT_NE(definitions, nullptr);
  // At least four definitions are needed, the system's own and three more; the check also guards
  // the index 0 read that follows.
  ASSERT_GT(definitions->as_array().size(), 3u);
  EXPECT_EQ(definitions->as_array()[0].find("id")->as_string(), "system");

  // Only standard output is compared between runs, since the progress lines carry timings that
  // differ.
  const auto again = run_program_process({"compile", fixture.prjmbd.string()});
  EXPECT_EQ(again.out, first.out);  // byte for byte

  const fs::path out = fixture.root / "out.json";
  const auto published = run_program_process({"compile", fixture.prjmbd.string(), "-o", out.string()});
  ASSERT_EQ(published.status, 0) << published.err;
  // Just the end is checked, because the timed progress lines come before it.
  EXPECT_TRUE(published.err.ends_with("Compilation: " + out.string() + "\n")) << published.err;
  EXPECT_EQ(published.out, "");
  std::ifstream in(out, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), first.out);
}

TEST(CompileSystem, ABoardThatFailsToPrepareIsAGapAndTheCommandSucceeds) {
  const norvex::testing::ScopedTempDir dir;
  const auto fixture = write_system_fixture(fs::canonical(dir.path()), {});
  fs::remove(fixture.root / "Sensor" / "Sensor.PrjPcb");
  // A folder takes the project file's name, so the path still exists but can't be read as a file.
  // The board therefore starts preparing and fails, unlike Radio above, which is absent and gets
  // the "left out" line.
  fs::create_directory(fixture.root / "Sensor" / "Sensor.PrjPcb");
  const auto result = run_program_process({"compile", fixture.prjmbd.string()});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(std::regex_search(result.err, std::regex("\nFailed to prepare board: Sensor\\.PrjPcb \\([0-9]+\\.[0-9]{2}s\\)\n")))
      << result.err;
  // The literal stands for two backslashes, which is how JSON text writes one. It stops at the
  // opening parenthesis, leaving the reason for the failure free.
  EXPECT_NE(result.out.find("SYSTEMID\\\\4: child preparation failed ("), std::string::npos);
}

TEST(PreparationProgress, LinesNameTheFileAndTwoDecimalsOfSeconds) {
  using namespace std::chrono_literals;
  // Board progress lines show the file name alone, while a board's finding keeps the whole path.
  // Seconds are not rounded up at the half: 2.005 s reads 2.00. An empty path leaves the label
  // with its trailing space, and no line includes its newline.
  const std::pair<PreparationProgress, const char*> cases[] = {
      {PreparationStarted{"/w/Power/Power.PrjPcb"}, "Preparing board: Power.PrjPcb"},
      {PreparationFinished{123456789ns, "/w/Power/Power.PrjPcb", true}, "Prepared board: Power.PrjPcb (0.12s)"},
      {PreparationFinished{2s + 5ms, "/w/S.PrjPcb", false}, "Failed to prepare board: S.PrjPcb (2.00s)"},
      {PreparationFinished{2500ms, "/p/Main.PrjPcb", true}, "Prepared board: Main.PrjPcb (2.50s)"},
      {PreparationStarted{""}, "Preparing board: "},
      {ResolvingConnectors{}, "Resolving system connector bindings..."},
      {BuildingSystemGraph{}, "Building system graph and source relationships..."},
      // A finding says its level, whoever found it.
      {BoardFinding{"/w/Power/Power.PrjPcb", {design::DiagnosticSeverity::Warning, "design source was read in part"}},
       "Warning: /w/Power/Power.PrjPcb: design source was read in part"},
      {BoardFinding{"/w/Power/Power.PrjPcb", {design::DiagnosticSeverity::Error, "design source did not load"}},
       "Error: /w/Power/Power.PrjPcb: design source did not load"},
      {SystemFinding{{design::DiagnosticSeverity::Error, "System.MbsDoc: dangling_reference, 1 error: refers to 32"}},
       "Error: System.MbsDoc: dangling_reference, 1 error: refers to 32"},
  };
  for (const auto& [progress, line] : cases) EXPECT_EQ(preparation_progress_line(progress), line);
}

// With standard error closed, the compile's and the review's rule ends the program as an internal
// failure; the inspection's rule loses the line and goes on.
TEST(PreparationProgress, AFailedWriteFollowsTheCallersRule) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The lambda runs in the child process of EXPECT_EXIT, so closing descriptor 2 leaves the test's
  // own standard error open.
  const auto report_with_stderr_closed = [](ProgressWriteFailure rule) {
    ::close(2);
    report_preparation_progress(ResolvingConnectors{}, rule);
    // Reached only if the report returns; 7 tells that apart from the 101 of a program ended by
    // the failed write.
    std::_Exit(7);
  };
  EXPECT_EXIT(report_with_stderr_closed(ProgressWriteFailure::EndsProgram), ::testing::ExitedWithCode(101), "");
  EXPECT_EXIT(report_with_stderr_closed(ProgressWriteFailure::Ignored), ::testing::ExitedWithCode(7), "");
}

}  // namespace
}  // namespace norvex::cli
