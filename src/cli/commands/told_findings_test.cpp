// What the compile of a damaged input finds, run as the program: every command built on that
// compile tells each finding on standard error, one line per code and document with its count,
// through the one printer; the products that have a member for it carry it, the netlist and the
// bill of materials (whose members are fixed) tell it on standard error alone, and a review whose
// compilation carries an error is never complete. Each input is small and written by our own
// writers; the kinds are those that used to reach one product and not the next.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "cli/commands/compile/unusual_projects_test_support.hpp"
#include "cli/program_runner_test_support.hpp"
#include "core/testing_temp_dir.hpp"
#include "pcb/pcblib/board_fixture_test_support.hpp"
#include "platform/files.hpp"
#include "refactor/system/system_refactor_test_support.hpp"

namespace norvex::cli {
namespace {

namespace fs = std::filesystem;
namespace up = unusual_projects;
using norvex::testing::ProgramResult;
using norvex::testing::run_program_process;
using norvex::testing::warning_lines;

// A sheet symbol on Top.SchDoc naming Child.SchDoc, which is on disk but not in the project.
fs::path write_unlisted_child(const fs::path& folder) {
  up::write_component_free_top(folder);
  up::write_project(folder / "Board.PrjPcb", {"Top.SchDoc"});
  return folder / "Board.PrjPcb";
}

// One sheet of two grounded parts whose records of one kind (its "|RECORD=n|") carry an empty
// UniqueID.
fs::path write_parts_sheet_without_identity(const fs::path& folder, std::string_view kind) {
  std::vector<std::string> records;
  for (const auto& [first, designator, x] : {std::tuple{1, "R1", 100}, std::tuple{5, "R2", 300}}) {
    for (std::string record : up::grounded_part(first, std::to_string(first).c_str(), designator, x)) {
      if (const std::size_t at = record.find("UniqueID="); record.starts_with(kind) && at != std::string::npos) {
        record.erase(at + 9, record.find('|', at) - (at + 9));
      }
      records.push_back(std::move(record));
    }
  }
  up::write_project(folder / "Board.PrjPcb", {"Parts.SchDoc"}, "1");
  up::write_sheet(folder / "Parts.SchDoc", "PARTSDOCID", records);
  return folder / "Board.PrjPcb";
}

// One sheet whose two parts carry an empty UniqueID.
fs::path write_parts_without_identity(const fs::path& folder) { return write_parts_sheet_without_identity(folder, "|RECORD=1|"); }

// A project that lists a board document and no sheet, beside a structure file whose top sheet is
// not there.
fs::path write_structure_without_sheet(const fs::path& folder) {
  up::write_text_file(folder / "Board.PrjPcb", "[Design]\r\nHierarchyMode=0\r\n[Document1]\r\nDocumentPath=Board.PcbDoc\r\n");
  up::write_text_file(folder / "Board.PcbDoc", pcb::testing::write_board({}).value_or(""));
  up::write_text_file(folder / "Board.PrjPcbStructure", "Record=TopLevelDocument|FileName=Missing.SchDoc\r\n");
  return folder / "Board.PrjPcb";
}

// A flat project of one sheet that lists a board document not on disk.
fs::path write_missing_board(const fs::path& folder) {
  up::write_text_file(folder / "Board.PrjPcb", "[Design]\r\nHierarchyMode=1\r\n[Document1]\r\nDocumentPath=Main.SchDoc\r\n"
                                               "[Document2]\r\nDocumentPath=Gone.PcbDoc\r\n");
  up::write_sheet(folder / "Main.SchDoc", "MAINDOCID", up::grounded_part(1, "1", "C1", 100));
  return folder / "Board.PrjPcb";
}

// The clean System without its module A3: the cable's far end names an entry and pins no module
// holds.
fs::path write_system_without_module(const fs::path& folder) {
  return refactor::system::testing::write_clean_system(folder, {.without_sensor_module = true}).prjmbd;
}

// The clean System whose PrjMbd finds the Power board outside the system's folder.
fs::path write_board_outside_system(const fs::path& folder) {
  const auto system = refactor::system::testing::write_clean_system(folder / "System");
  fs::create_directories(folder / "Elsewhere");
  for (const char* name : {"Power.PrjPcb", "Power.SchDoc"}) fs::rename(system.root / "Boards" / name, folder / "Elsewhere" / name);
  // Sensor keeps the sheet both boards list.
  fs::copy_file(system.root / "Boards" / "Shared.SchDoc", folder / "Elsewhere" / "Shared.SchDoc");
  std::string prjmbd = platform::read_file(system.prjmbd).value_or("");
  prjmbd.replace(prjmbd.find("Boards\\Power.PrjPcb"), 19, "..\\Elsewhere\\Power.PrjPcb");
  up::write_text_file(system.prjmbd, prjmbd);
  return system.prjmbd;
}

// The clean System whose PrjMbd lists a copy of the Power board that no module places.
fs::path write_unplaced_board(const fs::path& folder) {
  const auto system = refactor::system::testing::write_clean_system(
      folder, {.with_bom = true, .extra_members = "[Document6]\r\nDocumentPath=Boards\\Spare.PrjPcb\r\n"});
  fs::copy_file(system.root / "Boards" / "Power.PrjPcb", system.root / "Boards" / "Spare.PrjPcb");
  return system.prjmbd;
}

// The clean System whose PrjMbd numbers the Sensor board's section past a gap, where the reader
// stops: module A3 then resolves to no member.
fs::path write_gap_before_board(const fs::path& folder) {
  const auto system = refactor::system::testing::write_clean_system(folder);
  std::string prjmbd = platform::read_file(system.prjmbd).value_or("");
  prjmbd.replace(prjmbd.find("[Document3]"), 11, "[Document103]");
  up::write_text_file(system.prjmbd, prjmbd);
  return system.prjmbd;
}

// One sheet whose two power ports carry an empty UniqueID: they keep naming their net, but no
// object of a product is traced to them.
fs::path write_power_ports_without_identity(const fs::path& folder) {
  return write_parts_sheet_without_identity(folder, "|RECORD=17|");
}

// The clean System with that board as its Main.
fs::path write_system_with_power_ports_without_identity(const fs::path& folder) {
  write_power_ports_without_identity(folder / "board");
  return refactor::system::testing::write_clean_system(folder, {.main_from = {{folder / "board", "Board.PrjPcb"}}})
      .prjmbd;
}

// One sheet of two grounded parts, the first with a pin off every wire whose designator is empty.
fs::path write_pin_without_designator(const fs::path& folder) {
  std::vector<std::string> records = up::grounded_part(1, "1", "R1", 100);
  for (std::string& record : up::grounded_part(5, "2", "R2", 300)) records.push_back(std::move(record));
  records.push_back("|RECORD=2|OwnerIndex=1|OwnerPartId=1|Designator=|Name=B|Location.X=100|Location.Y=300|UniqueID=PB");
  up::write_project(folder / "Board.PrjPcb", {"Parts.SchDoc"}, "1");
  up::write_sheet(folder / "Parts.SchDoc", "PARTSDOCID", records);
  return folder / "Board.PrjPcb";
}

// The clean System with that board as its Main.
fs::path write_system_with_pin_without_designator(const fs::path& folder) {
  write_pin_without_designator(folder / "board");
  return refactor::system::testing::write_clean_system(folder, {.main_from = {{folder / "board", "Board.PrjPcb"}}})
      .prjmbd;
}

constexpr std::string_view kPinLeftOut =
    "design source left out 1 pin with an empty designator from the terminals of its net (pin B of component UniqueID "
    "C1 at (100, 100)), in Parts.SchDoc";

constexpr std::string_view kPowerPortsLeftOut =
    "design source left out 2 objects with an empty UniqueID from what is traced to their record, their names kept "
    "on their nets (power port GND at (100, 100) and power port GND at (300, 100)), in Parts.SchDoc";

struct FindingKind {
  const char* what;
  std::function<fs::path(const fs::path&)> write;  // the input, written below the folder
  std::string code;                                // the finding the products carry
  std::string told;                                // its line on standard error
  bool error = true;                               // whether it is an error
  // The System's board whose finding it is, below the input's folder: its path comes before the
  // text on standard error, and the review's manifest records the text alone.
  std::string board = {};
};

std::vector<FindingKind> finding_kinds() {
  return {
      {"a sheet symbol naming a missing sheet",
       [](const fs::path& f) { return up::write_placing_shape(f, up::PlacingShape::MissingChild); },
       "unresolved_sheet_symbol_child",
       "Error: Top.SchDoc: unresolved_sheet_symbol_child, 1 error: Sheet-symbol child document not found: "
       "Missing.SchDoc"},
      {"a sheet symbol naming the sheet that places it",
       [](const fs::path& f) { return up::write_placing_shape(f, up::PlacingShape::Itself); }, "self_sheet_symbol_child",
       "Error: Top.SchDoc: self_sheet_symbol_child, 1 error: Sheet-symbol child is the sheet that places it: "
       "Top.SchDoc"},
      {"a sheet symbol naming no file",
       [](const fs::path& f) { return up::write_placing_shape(f, up::PlacingShape::UnnamedChild); },
       "unresolved_sheet_symbol_child",
       "Error: Top.SchDoc: unresolved_sheet_symbol_child, 1 error: Sheet-symbol names no child document"},
      {"a sheet symbol naming a sheet the project does not list", write_unlisted_child, "unresolved_sheet_symbol_child",
       "Error: Top.SchDoc: unresolved_sheet_symbol_child, 1 error: Sheet-symbol child document not found: "
       "Child.SchDoc"},
      {"parts with an empty UniqueID", write_parts_without_identity, "missing_component_source_identity",
       "Warning: Parts.SchDoc: missing_component_source_identity, 2 warnings, the first: Component body was omitted "
       "from the compiled schematic graph because it has no stable source identity.",
       false},
      {"power ports with an empty UniqueID", write_power_ports_without_identity, "left_out_source_objects",
       "Warning: " + std::string(kPowerPortsLeftOut), false},
      {"a System's board whose power ports have an empty UniqueID", write_system_with_power_ports_without_identity,
       "left_out_source_objects", "Warning: " + std::string(kPowerPortsLeftOut), false, "Main/Board.PrjPcb"},
      {"a pin without a designator", write_pin_without_designator, "left_out_source_objects",
       "Warning: " + std::string(kPinLeftOut), false},
      {"a System's board with a pin without a designator", write_system_with_pin_without_designator,
       "left_out_source_objects", "Warning: " + std::string(kPinLeftOut), false, "Main/Board.PrjPcb"},
      {"a project listing no sheet whose structure names one not there", write_structure_without_sheet,
       "unresolved_saved_structure_schematic",
       "Error: Missing.SchDoc: unresolved_saved_structure_schematic, 1 error: design source did not resolve: "
       "Missing.SchDoc"},
      {"a module removed from the system document", write_system_without_module, "dangling_reference",
       "Error: System.MbsDoc: dangling_reference, 3 errors, the first: entries_connection 'entry2' refers to "
       "missing entry 32"},
      {"a board project no module places", write_unplaced_board, "board_project_unplaced",
       "Warning: System.PrjMbd: board_project_unplaced, 1 warning: no module of the system document places this "
       "board project: Boards\\Spare.PrjPcb",
       false},
      {"a gap in the PrjMbd's numbering before a board", write_gap_before_board, "module_source_unresolved",
       "Warning: System.PrjMbd: member_index_gap, 2 warnings, the first: Document3 missing from the member "
       "numbering; Norvex stops enumerating at the first gap"},
      {"a board found outside the system's folder", write_board_outside_system, "module_source_stale",
       "Warning: System.MbsDoc: module_source_stale, 2 warnings, the first: sourceProject is not a member; resolved by "
       "project_name_stem to Document2: ..\\Boards\\Power.PrjPcb",
       false},
  };
}

struct FindingRun {
  std::vector<std::string> args;  // after the input's position is filled
  std::string product;            // the file holding the finding, relative to the folder; none for stderr alone
};

// The commands built on the compile of the input, each publishing into the folder.
std::vector<FindingRun> finding_runs(const fs::path& input) {
  const std::string in = input.string();
  if (input.extension() == ".PrjMbd") {
    return {{{"compile", in, "-o", "compiled.json"}, "compiled.json"},
            {{"design", in, "-o", "review"}, "review/design_review_manifest.json"},
            {{"inspect", "system-nets", in}, ""}};
  }
  return {{{"compile", in, "-o", "compiled.json"}, "compiled.json"},
          {{"semantic-compile", "summary", in, "--output", "summary.json"}, "summary.json"},
          {{"semantic-compile", "compiled-json", in, "--output", "model.json"}, "model.json"},
          {{"semantic-compile", "netlist-json", in, "--output", "netlist.json"}, ""},
          {{"semantic-compile", "design-json", in, "--output", "design.json"}, "design.json"},
          {{"semantic-compile", "bom-json", in, "--output", "bom.json"}, ""},
          {{"design", in, "-o", "review"}, "review/design_review_manifest.json"}};
}

TEST(ToldFindings, EveryCommandBuiltOnTheCompileTellsEachFindingAndEveryProductWithRoomRecordsIt) {
  for (const FindingKind& kind : finding_kinds()) {
    const norvex::testing::ScopedTempDir dir;
    const fs::path folder = fs::canonical(dir.path());
    const fs::path input = kind.write(folder / "in");
    std::string expected = kind.told;
    if (!kind.board.empty()) expected.insert(expected.find(": ") + 2, (folder / "in" / kind.board).string() + ": ");
    for (const FindingRun& run : finding_runs(input)) {
      const ProgramResult result = run_program_process(run.args, {.working_directory = folder});
      const std::string name = std::string(kind.what) + ", " + run.args[0] + " " + run.args[1];
      if (run.args[0] != "inspect") EXPECT_EQ(result.status, 0) << name << "\n" << result.err;
      const std::vector<std::string> told = warning_lines(result.err);
      // Told once, whatever else the run tells.
      EXPECT_EQ(std::count(told.begin(), told.end(), expected), 1) << name << "\n" << result.err;
      if (run.product.empty()) continue;
      const std::string product = platform::read_file(folder / run.product).value_or("");
      if (run.args[0] == "design") {
        std::string issue = kind.told.substr(kind.told.find(": ") + 2);  // as the manifest's JSON writes it
        for (std::size_t at = issue.find('\\'); at != std::string::npos; at = issue.find('\\', at + 2)) issue.insert(at, 1, '\\');
        EXPECT_NE(product.find("\"" + issue + "\""), std::string::npos) << name << "\n" << product;
        EXPECT_NE(product.find(kind.error ? "\"status\": \"incomplete\"" : "\"status\": \"complete\""), std::string::npos)
            << name << "\n" << product;
      } else if (run.args[1] == "summary") {
        EXPECT_NE(product.find(kind.error ? "\"has_errors\":true" : "\"has_warnings\":true"), std::string::npos)
            << name << "\n" << product;
      } else {
        EXPECT_NE(product.find(kind.code), std::string::npos) << name;
      }
    }
  }
}

// A board document the project lists that is not there: the commands that read the project's
// boards name it, where extract used to count the boards it found and say nothing of the other,
// and the review only said that some sources were missing.
TEST(ToldFindings, ABoardDocumentTheProjectListsThatIsNotThereIsNamed) {
  const norvex::testing::ScopedTempDir dir;
  const fs::path folder = fs::canonical(dir.path());
  const fs::path input = write_missing_board(folder / "in");
  const std::string named = "Warning: project board document names no file: ";
  const std::string by_path = named + (folder / "in" / "Gone.PcbDoc").string() + ", in " + input.string();
  const std::pair<std::vector<std::string>, std::string> runs[] = {
      {{"compile", input.string(), "-o", "compiled.json"}, by_path},
      {{"design", input.string(), "-o", "review"}, by_path},
      {{"extract", input.string(), "-o", "extracted"}, named + "Gone.PcbDoc, in Board.PrjPcb"},
  };
  for (const auto& [args, told] : runs) {
    const ProgramResult result = run_program_process(args, {.working_directory = folder});
    EXPECT_EQ(result.status, 0) << args[0] << "\n" << result.err;
    // Named once, whatever else the run tells (extract tells the sheet's part that names no symbol).
    const std::vector<std::string> lines = warning_lines(result.err);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), told), 1) << args[0] << "\n" << result.err;
  }
  const std::string manifest = platform::read_file(folder / "review" / "design_review_manifest.json").value_or("");
  EXPECT_NE(manifest.find("PCB routing context source is missing: " + (folder / "in" / "Gone.PcbDoc").string()),
            std::string::npos);
}

}  // namespace
}  // namespace norvex::cli
