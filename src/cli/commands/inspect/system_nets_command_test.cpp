// `inspect system-nets` run as the program: the output-path checks before anything is read, the
// project it accepts, and whole runs on a written System with the real board as Main and on a
// clean System whose every board pin joins exactly.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "cli/program_runner_test_support.hpp"
#include "core/testing_corpus.hpp"
#include "core/testing_temp_dir.hpp"
#include "design/internal/assembly_parts/written_project_test_support.hpp"
#include "multiboard/system/system_fixture_test_support.hpp"
#include "platform/files.hpp"
#include "refactor/input/parse_document.hpp"
#include "refactor/system/system_refactor_test_support.hpp"
#include "review_documents/rename_template_records.hpp"

namespace norvex::cli {
namespace {

namespace fs = std::filesystem;
using norvex::testing::run_program_process;
using norvex::testing::write_test_file;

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
           {{"--json", "taken.json"}, "taken.json: JSON file already exists; choose a new JSON path"},
           {{"--json", "out/a.json", "--template", "out\\a.json"}, "Template and inspection outputs require different paths"},
           {{"--json", "out//./a.json", "--template", "out/a.json"}, "Template and inspection outputs require different paths"},
           {{"--template", "taken.csv"}, "taken.csv: Object template file already exists; choose a new path"},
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
      // Radio, which the PrjMbd lists, is not in the fixture's tree.
      "Board project left out of the system: " + escaped((fixture.root / "Radio" / "Radio.PrjPcb").string()) +
      ": No such file or directory \\(os error 2\\)\n"
      "Resolving system connector bindings\\.\\.\\.\n"
      // What the fixture's system document holds amiss, a line per document and code.
      "((Warning: System\\.(MbsDoc|PrjMbd): [a-z_]+, [0-9]+ warnings?|Error: System\\.(MbsDoc|PrjMbd): [a-z_]+, [0-9]+ errors?)[^\n]*\n)+"
      "Building system graph and source relationships\\.\\.\\.\n"
      "Prepared boards and system " + kSeconds + "\nReport " + kSeconds + "; total " + kSeconds + "\n" +
      // The status alone would not say why: the last line tells the first issues of the report.
      "Inspection incomplete: Source coverage: System refactoring requires complete exact current child bindings; "
      "Document4: board project " + escaped((fixture.root / "Radio" / "Radio.PrjPcb").string()) +
      " cannot be opened \\(No such file or directory \\(os error 2\\)\\) \\(1 occurrences\\); "
      "System connectivity is incomplete \\(1 occurrences\\); and [0-9]+ more in the report\n");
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

std::string file_text(const fs::path& path) {
  auto bytes = platform::read_file(path);
  return bytes ? *bytes : std::string();
}

TEST(RealProjectInspectSystemNets, WritesTheTemplateThenTheInspectionAndTheTemplateReadsBack) {
  const norvex::testing::ScopedTempDir dir;
  const fs::path root = fs::canonical(dir.path());
  const auto fixture = multiboard::system::testing::write_system_fixture(
      root, {norvex::testing::corpus_project_folder(), std::string(norvex::testing::kCorpusProjectFile),
             "Schematics/10_Misc.SchDoc"});
  const fs::path json = root / "out" / "inspection.json";
  const fs::path json_template = root / "out" / "t.JSON";
  const auto r = run_program_process({"inspect", "system-nets", fixture.prjmbd.string(), "--template",
                                      json_template.string(), "--json", json.string()});
  EXPECT_EQ(r.status, 1) << r.err;
  const std::regex tail("[^]*\nPrepared boards and system " + kSeconds + "\nJSON rename template: " +
                        escaped(json_template.string()) + " \\(([0-9]+) system nets\\)\nGrouped JSON: " +
                        escaped(json.string()) + " \\(([0-9]+) system nets\\)\nReport " + kSeconds + "; total " +
                        kSeconds + "\nInspection incomplete: [^\n]+\n");
  std::smatch counts;
  ASSERT_TRUE(std::regex_match(r.err, counts, tail)) << r.err;
  EXPECT_EQ(counts[1].str(), counts[2].str());
  EXPECT_NE(counts[1].str(), "0");

  const std::string inspection = file_text(json);
  EXPECT_TRUE(inspection.starts_with("{\n  \"schema\": \"norvex_skelder.system_net_inspection.a0\",\n"
                                     "  \"project\": \"" + fs::relative(fixture.prjmbd, root / "out").string() +
                                     "\",\n  \"complete\": false,\n"))
      << inspection.substr(0, 300);
  EXPECT_TRUE(inspection.ends_with("]\n}\n"));
  const std::string written = file_text(json_template);
  auto read = refactor::parse_document<review_documents::SystemRenameTemplate>(written);
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_EQ(std::to_string(read->system_nets.size()), counts[1].str());
  // The real board's nets carry their naming objects, each with a document beside its project.
  std::size_t objects = 0;
  for (const auto& net : read->system_nets) {
    for (const auto& board_net : net.board_nets) {
      EXPECT_TRUE(board_net.new_netname.empty());
      for (const auto& object : board_net.naming_objects) {
        ++objects;
        EXPECT_FALSE(object.sheet.starts_with("/")) << object.sheet;
      }
    }
  }
  EXPECT_GT(objects, 0u);
  EXPECT_FALSE(read->unresolved_endpoints.empty());
  EXPECT_EQ(read->issues.empty(), false);

  // The object template of the same System, as CSV under any other extension, beside the
  // inspection again: the same bytes for the same inputs into the same folder.
  const fs::path csv = root / "t.txt";
  const fs::path again_json = root / "out" / "again.json";
  const auto c = run_program_process({"inspect", "system-nets", fixture.prjmbd.string(), "--template", csv.string(),
                                      "--json", again_json.string()});
  EXPECT_EQ(c.status, 1) << c.err;
  std::smatch rows;
  ASSERT_TRUE(std::regex_search(c.err, rows, std::regex("\nObject template: " + escaped(csv.string()) +
                                                        " \\(([0-9]+) rows\\)\nGrouped JSON: " +
                                                        escaped(again_json.string()) + " \\([0-9]+ system nets\\)\nReport ")))
      << c.err;
  EXPECT_EQ(file_text(again_json), inspection);
  const std::string table = file_text(csv);
  EXPECT_TRUE(table.starts_with("\xEF\xBB\xBFsystem_names,board,project,source_file,object_kind,field,old_value,"
                                "new_value,resolved_name,new_netname,child_aliases,review,net_id,system_net_id,"
                                "object_uid,owner_uid\r\n"));
  EXPECT_EQ(std::to_string(std::count(table.begin(), table.end(), '\n') - 1), rows[1].str());
  const std::string main_project =
      fs::relative(fixture.prjmbd.parent_path() / "Main" / norvex::testing::kCorpusProjectFile, root).string();
  EXPECT_NE(table.find(",A1 / LimeSDR-Mini_2v4," + main_project + ","), std::string::npos) << main_project << "\n"
      << table.substr(0, 2000);
  // The files exist now: a rerun is refused before anything is read, the files left as they are.
  const auto again = run_program_process({"inspect", "system-nets", fixture.prjmbd.string(), "--json", json.string()});
  EXPECT_EQ(again.err, failed(json.string() + ": JSON file already exists; choose a new JSON path"));
  EXPECT_EQ(file_text(json), inspection);
}

TEST(InspectSystemNets, ACleanSystemIsCompleteWithItsCablePinsAsIntermediaries) {
  const norvex::testing::ScopedTempDir dir;
  // With the BOM document it lists, so that its files hold nothing to tell.
  const auto clean = refactor::system::testing::write_clean_system(fs::canonical(dir.path()), {.with_bom = true});
  const auto r = run_program_process({"inspect", "system-nets", clean.prjmbd.string()});
  EXPECT_EQ(r.status, 0) << r.err << r.out;
  EXPECT_EQ(r.out.find("Connections needing review"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Coverage diagnostics"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nSystem intermediary pins: "), std::string::npos) << r.out;
  EXPECT_TRUE(r.out.ends_with("No connectivity coverage gaps reported.\n")) << r.out;
  // Power serves two modules and is prepared once: eleven lines of progress in all.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 11) << r.err;
  EXPECT_EQ(r.err.find("Preparing board: Power.PrjPcb\n"), r.err.rfind("Preparing board: Power.PrjPcb\n"));

  // Its files say so too: complete, nothing unresolved, no issues.
  const fs::path json = fs::canonical(dir.path()) / "i.json";
  const fs::path json_template = fs::canonical(dir.path()) / "t.json";
  const auto written = run_program_process(
      {"inspect", "system-nets", clean.prjmbd.string(), "--json", json.string(), "--template", json_template.string()});
  EXPECT_EQ(written.status, 0) << written.err;
  auto read = refactor::parse_document<review_documents::SystemRenameTemplate>(file_text(json_template));
  ASSERT_TRUE(read) << read.error().message();
  EXPECT_TRUE(read->complete);
  EXPECT_TRUE(read->issues.empty());
  EXPECT_NE(file_text(json).find("\n  \"complete\": true,\n"), std::string::npos);
  EXPECT_NE(file_text(json).find("\n  \"issues\": []\n}\n"), std::string::npos);
}

// The same System with a sheet added to one board whose net reaches no pin: the board's compile
// does not cover it, so the inspection is incomplete. Its report and its JSON are whole and say
// so, and standard error ends with why, naming the board project whose sources were refused.
TEST(InspectSystemNets, AnIncompleteInspectionSaysWhyNamingTheRefusedProject) {
  const norvex::testing::ScopedTempDir dir;
  const fs::path root = fs::canonical(dir.path());
  const auto clean = refactor::system::testing::write_clean_system(root / "sys");
  const fs::path power = clean.root / "Boards" / "Power.PrjPcb";
  design::internal::assembly_parts::write_project_sheet(
      clean.root / "Boards" / "Loose.SchDoc",
      {"|RECORD=25|OwnerIndex=0|Text=LOOSE|Location.X=10|Location.Y=10|UniqueID=LOOSELBL",
       "|RECORD=27|OwnerIndex=0|LocationCount=2|X1=10|Y1=10|X2=50|Y2=10|UniqueID=LOOSEWIR"},
      "", "|UniqueID=LOOSEDOC");
  write_test_file(power, file_text(power) + "\r\n[Document3]\r\nDocumentPath=Loose.SchDoc\r\n");
  const fs::path json = root / "i.json";
  const auto r = run_program_process({"inspect", "system-nets", clean.prjmbd.string(), "--json", json.string()});
  EXPECT_EQ(r.status, 1) << r.err;
  const std::string gap = "terminal-free partition needs source-island identity";
  EXPECT_TRUE(r.err.ends_with("\nInspection incomplete: Source coverage: " + power.string() +
                              ": Incomplete refactor source/identity coverage: " + gap + "; Power: " + gap +
                              " (1 occurrences)\n"))
      << r.err;
  // The products keep the rule's text: a path of this machine has no place in them.
  EXPECT_NE(r.out.find("\n- Source coverage: Incomplete refactor source/identity coverage: " + gap + " (1)\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(file_text(json).find("\n  \"complete\": false,\n"), std::string::npos);
  EXPECT_NE(file_text(json).find("\"Source coverage: Incomplete refactor source/identity coverage: " + gap +
                                 " (1 occurrences)\""),
            std::string::npos);
}

}  // namespace
}  // namespace norvex::cli
