// `inspect system-nets` run as the program: the output-path checks before anything is read, the
// project it accepts, and whole runs on a written System with the real board as Main and on a
// clean System whose every board pin joins exactly.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "cli/program_runner_test_support.hpp"
#include "cli/refactor/system/system_refactor_test_support.hpp"
#include "core/testing_corpus.hpp"
#include "core/testing_temp_dir.hpp"
#include "multiboard/system/system_fixture_test_support.hpp"

namespace norvex::cli {
namespace {

namespace fs = std::filesystem;
using norvex::testing::run_program_process;

std::string failed(const std::string& message) { return "Inspection failed: " + message + "\n"; }

TEST(InspectSystemNets, RefusesOutputPathsBeforeLookingForAProject) {
  norvex::testing::ScopedTempDir dir;  // holds no project: a search would fail differently
  norvex::testing::write_test_file(dir.path() / "taken.json", "{}");
  norvex::testing::write_test_file(dir.path() / "taken.csv", "x");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{
           {{"--json", "taken.json"}, "JSON file already exists; choose a new JSON path"},
           {{"--json", "out/a.json", "--template", "out\\a.json"}, "Template and inspection outputs require different paths"},
           {{"--json", "out//./a.json", "--template", "out/a.json"}, "Template and inspection outputs require different paths"},
           {{"--template", "taken.csv"}, "Object template file already exists; choose a new path"},
           {{"--json", "A.json", "--template", "a.json"},
            "No .PrjPcb or .PrjMbd found in the current directory or its immediate child directories; pass a project "
            "explicitly"},
       }) {
    std::vector<std::string> args = {"inspect", "system-nets"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto r = run_program_process(args, {.working_directory = dir.path()});
    EXPECT_EQ(r.status, 1) << c.message;
    EXPECT_EQ(r.err, failed(c.message));
    EXPECT_EQ(r.out, "");
  }
  EXPECT_FALSE(fs::exists(dir.path() / "out"));
}

TEST(InspectSystemNets, AFoundBoardProjectIsNoSystem) {
  norvex::testing::ScopedTempDir dir;
  norvex::testing::write_test_file(dir.path() / "Board.PrjPcb", "[Design]\r\n");
  auto r = run_program_process({"inspect", "system-nets"}, {.working_directory = dir.path()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Auto-detected project: Board.PrjPcb\n" +
                       failed("System inspection requires a .PrjMbd; pass a multiboard project explicitly"));
  EXPECT_EQ(r.out, "");
}

std::string escaped(const std::string& text) { return std::regex_replace(text, std::regex(R"([.\\/()+])"), R"(\$&)"); }

const std::string kSeconds = "\\([0-9]+\\.[0-9]{2}s\\)";

TEST(RealProjectInspectSystemNets, ReportsTheSystemWithTheRealBoardPreparingEachBoardOnce) {
  const norvex::testing::ScopedTempDir dir;
  const auto fixture = multiboard::system::testing::write_system_fixture(
      fs::canonical(dir.path()), {norvex::testing::corpus_project_folder(),
                                  std::string(norvex::testing::kCorpusProjectFile), "Schematics/10_Misc.SchDoc"});
  const auto r = run_program_process({"inspect", "system-nets", fixture.prjmbd.string()});
  EXPECT_EQ(r.status, 1) << r.err;  // the fixture leaves pins for review
  const std::regex expected_err(
      "Loading system: " + escaped(fixture.prjmbd.string()) + "\nLoaded system " + kSeconds +
      "\nPreparing boards and system, including compiled/source views\\.\\.\\.\n"
      "Preparing board: LimeSDR-Mini_2v4\\.PrjPcb\nPrepared board: LimeSDR-Mini_2v4\\.PrjPcb " + kSeconds + "\n"
      "Preparing board: Power\\.PrjPcb\nPrepared board: Power\\.PrjPcb " + kSeconds + "\n"
      "Preparing board: Sensor\\.PrjPcb\nPrepared board: Sensor\\.PrjPcb " + kSeconds + "\n"
      "Resolving system connector bindings\\.\\.\\.\nBuilding system graph and source relationships\\.\\.\\.\n"
      "Prepared boards and system " + kSeconds + "\nReport " + kSeconds + "; total " + kSeconds + "\n");
  EXPECT_TRUE(std::regex_match(r.err, expected_err)) << r.err;
  EXPECT_TRUE(r.out.starts_with("System nets: ")) << r.out.substr(0, 300);
  EXPECT_NE(r.out.find("\nConnections needing review\n"), std::string::npos);
  EXPECT_NE(r.out.find("\nCoverage diagnostics\n"), std::string::npos);
  EXPECT_TRUE(r.out.ends_with(
      "Coverage is partial; the available net tables remain usable.\n"
      "Affected pins are grouped above. A saved connector can fail to match even when the schematic component "
      "exists.\nA matched pin with unavailable tracing has no admitted canonical net association.\n"
      "Diagnostic counts may repeat per pin; they are not counts of separate electrical faults.\n"))
      << r.out;
  // The real board, placed as module A1, brings its own nets; the modules without a board are
  // the connections to review.
  EXPECT_NE(r.out.find("\n| A1 / LimeSDR-Mini_2v4 | GND          | "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n| A5.J1             | 2             | compiled net unavailable |\n"), std::string::npos);
  EXPECT_NE(r.out.find("\n- System connectivity is incomplete (1)\n"), std::string::npos);
  // Two runs print the same report.
  EXPECT_EQ(run_program_process({"inspect", "system-nets", fixture.prjmbd.string()}).out, r.out);
}

TEST(InspectSystemNets, ACleanSystemIsCompleteWithItsCablePinsAsIntermediaries) {
  const norvex::testing::ScopedTempDir dir;
  const auto clean = refactor::system::testing::write_clean_system(fs::canonical(dir.path()));
  const auto r = run_program_process({"inspect", "system-nets", clean.prjmbd.string()});
  EXPECT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_EQ(r.out.find("Connections needing review"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Coverage diagnostics"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nSystem intermediary pins: "), std::string::npos) << r.out;
  EXPECT_TRUE(r.out.ends_with("No connectivity coverage gaps reported.\n")) << r.out;
  // Power serves two modules and is prepared once: eleven lines of progress in all.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 11) << r.err;
  EXPECT_EQ(r.err.find("Preparing board: Power.PrjPcb\n"), r.err.rfind("Preparing board: Power.PrjPcb\n"));
}

}  // namespace
}  // namespace norvex::cli
