#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "cli/program_runner_test_support.hpp"
#include "core/testing_temp_dir.hpp"
#include "design/internal/assembly_parts/written_project_test_support.hpp"
#include "platform/files.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"

namespace norvex::cli {
namespace {

namespace fs = std::filesystem;
using norvex::testing::run_program_process;

// The object records of the small board's one sheet, by object record index.
std::vector<std::string> board_records() {
  std::vector<std::string> records = design::internal::assembly_parts::small_board_records();
  records.insert(records.begin(), std::string(sch::schdoc::testing::kSheet));
  return records;
}

// The record with `key` set to `value` in place (the key must be there).
void set_field(std::string& record, const std::string& key, const std::string& value) {
  ASSERT_TRUE(design::internal::assembly_parts::set_record_field(record, key, value)) << key << " in " << record;
}

// What the commands that read the board made of it, each run in the board's folder.
struct Runs {
  std::vector<std::pair<std::string, norvex::testing::ProgramResult>> results;  // by command
  norvex::testing::ProgramResult dump;
  std::string compiled;
  std::string manifest;
  std::string design;  // the design document
};

Runs run_board_commands(const std::vector<std::string>& records) {
  norvex::testing::ScopedTempDir dir;
  const fs::path root = fs::canonical(dir.path());
  norvex::testing::write_test_file(root / "Board.PrjPcb",
                                   "[Design]\r\nVersion=1.0\r\nHierarchyMode=0\r\n\r\n[Document1]\r\nDocumentPath=Board.SchDoc\r\n");
  norvex::testing::write_test_file(
      root / "Board.SchDoc",
      sch::schdoc::testing::compound_file({{"FileHeader", sch::schdoc::testing::warehouse(records, "|UniqueID=BOARDDOC")}}));
  const norvex::testing::ProgramOptions here{.working_directory = root};
  Runs runs;
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"compile", "Board.PrjPcb", "-o", "compiled.json"},
           {"semantic-compile", "netlist-json", "Board.PrjPcb", "--output", "netlist.json"},
           {"semantic-compile", "bom-json", "Board.PrjPcb", "--output", "bom.json"},
           {"semantic-compile", "design-json", "Board.PrjPcb", "--output", "design.json"},
           {"design", "Board.PrjPcb", "-o", "review"},
       }) {
    runs.results.emplace_back(args[0] == "semantic-compile" ? args[1] : args[0], run_program_process(args, here));
  }
  runs.dump = run_program_process({"json-dump", "Board.SchDoc"}, here);
  runs.compiled = platform::read_file(root / "compiled.json").value_or("");
  runs.manifest = platform::read_file(root / "review" / "design_review_manifest.json").value_or("");
  runs.design = platform::read_file(root / "design.json").value_or("");
  return runs;
}

// Every line of a run's standard error that starts with `start`.
std::vector<std::string> lines_starting(const std::string& err, std::string_view start) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < err.size();) {
    const std::size_t end = std::min(err.find('\n', at), err.size());
    if (std::string_view(err).substr(at, end - at).starts_with(start)) lines.push_back(err.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// Each kind of damage inside a sheet that once ended every command with status 0 and a product
// smaller than the sheet's, with nothing said. Each command that reads the board now tells of
// it, once, on standard error, naming the sheet and what was left out, and compile's product and
// the review's manifest carry it; json-dump tells of the records the reader itself left out.
TEST(RecordLosses, EveryCommandTellsWhatADamagedSheetLeftOut) {
  using Records = std::vector<std::string>;
  struct Case {
    const char* name;
    std::function<void(Records&)> damage;
    std::string finding;
    bool read_in_part;  // records the reader left out, which json-dump tells of too
  };
  const std::string pin_left_out =
      "FileHeader stream: 1 object record left out, not attached to the sheet through its owner (object record 6)";
  const std::string component_left_out =
      "FileHeader stream: 4 object records left out, not attached to the sheet through their owners "
      "(object records 4, 5, 6 and 1 more)";
  const std::string component_of_no_kind =
      "FileHeader stream: 3 object records left out, not attached to the sheet through their owners "
      "(object records 5, 6 and 7); FileHeader stream: 1 object record left out, of no record kind this reader "
      "knows (object record 4)";
  for (const Case& c : std::initializer_list<Case>{
           {"the records after the header shuffled",
            [](Records& r) { std::reverse(r.begin(), r.end()); },
            "FileHeader stream: 11 object records left out, not attached to the sheet through their owners "
            "(object records 0, 1, 2 and 8 more)",
            true},
           {"CurrentPartId beyond the component's parts", [](Records& r) { set_field(r[4], "CurrentPartId", "5"); },
            "1 component shows a part it does not have, 2 of its pins left out (R1 shows part 5 of 1)", false},
           {"a pin's OwnerPartId naming a part the component does not have",
            [](Records& r) { set_field(r[7], "OwnerPartId", "3"); },
            "1 component holds pins of a part it does not have, 1 of its pins left out (R1 has pins of part 3 of 1)", false},
           {"a power port without text", [](Records& r) { set_field(r[2], "Text", ""); },
            "1 power port with an empty name, which names no net (UniqueID PORTVCC at (10, 10))", false},
           {"a pin's OwnerIndex out of range", [](Records& r) { set_field(r[6], "OwnerIndex", "99"); }, pin_left_out, true},
           {"a pin's OwnerIndex negative", [](Records& r) { set_field(r[6], "OwnerIndex", "-1"); }, pin_left_out, true},
           {"a pin's OwnerIndex at a wire", [](Records& r) { set_field(r[6], "OwnerIndex", "1"); }, pin_left_out, true},
           {"a component owning itself", [](Records& r) { set_field(r[4], "OwnerIndex", "4"); }, component_left_out, true},
           {"a component owning its own child", [](Records& r) { set_field(r[4], "OwnerIndex", "5"); }, component_left_out,
            true},
           {"RECORD=1 garbled", [](Records& r) { set_field(r[4], "RECORD", "l"); }, component_of_no_kind, true},
           {"a | inside a component record turned into ;", [](Records& r) { r[4][r[4].find('|', 1)] = ';'; },
            component_of_no_kind, true},
           {"a wire coordinate that is not a number", [](Records& r) { set_field(r[1], "X1", "abc"); },
            "1 wiring path holds a coordinate that is not a number, read as 0 (X1 of wire WIREONE)", false},
           {"a power port's place emptied", [](Records& r) { set_field(r[3], "Location.X", ""); },
            "1 field of a place or unit is not a number, read as 0 (Location.X of PowerPort PORTGND)", false},
           {"the sheet's unit emptied", [](Records& r) { r[0] += "|Display_Unit="; },
            "1 field of a place or unit is not a number, read as 0 (Display_Unit of the sheet)", false},
           // Every coordinate of every kind is held to the same rule, not only the whole parts of
           // a place: a fraction, a shape's outline, a vertex beyond what a counted path reads.
           {"a power port's place fraction with a letter in it", [](Records& r) { r[3] += "|Location.X_Frac=5Q"; },
            "1 field of a place or unit is not a number, read as 0 (Location.X_Frac of PowerPort PORTGND)", false},
           {"a vertex of a line's outline that is not a number",
            [](Records& r) { r.push_back("|RECORD=6|OwnerIndex=0|LocationCount=2|X1=1|Y1=1|X2=5Q|Y2=1|UniqueID=LINEONE"); },
            "1 field of a place or unit is not a number, read as 0 (X2 of Polyline LINEONE)", false},
           {"a line's count of vertices that is not a number",
            [](Records& r) { r.push_back("|RECORD=6|OwnerIndex=0|LocationCount=2Q|X1=1|Y1=1|X2=5|Y2=1|UniqueID=LINETWO"); },
            "1 field of a place or unit is not a number, read as 0 (LocationCount of Polyline LINETWO)", false},
           {"a counted wire vertex beyond 32 bits", [](Records& r) { set_field(r[1], "X1", "4294967316"); },
            "1 wiring path holds a coordinate that is not a number, read as 0 (X1 of wire WIREONE)", false},
           // A count lower than the vertices stored ends the path short of the rest.
           {"a wire's count below the vertices it stores", [](Records& r) { set_field(r[1], "LocationCount", "1"); },
            "1 wiring path holds vertices past its count, left out (X2 of wire WIREONE)", false},
           // How a record is drawn is held to the same rule: a colour, a line's width, a font, an
           // orientation, whatever the record's kind.
           {"a power port's colour with a letter in it", [](Records& r) { r[3] += "|Color=12Q"; },
            "1 field of how a record is drawn is not a number, read as 0, a font as the record's default font "
            "(Color of PowerPort PORTGND)",
            false},
           {"a power port's colour below zero", [](Records& r) { r[3] += "|Color=-5"; },
            "1 field of how a record is drawn is not a number, read as 0, a font as the record's default font "
            "(Color of PowerPort PORTGND)",
            false},
           {"a wire's width, a designator's font, a port's orientation and style garbled",
            [](Records& r) {
              r[1] += "|LineWidth=one";
              r[5] += "|FontID=";
              r[2] += "|ORIENTATION=2Q|Style=";
            },
            "4 fields of how a record is drawn are not a number, read as 0, a font as the record's default font "
            "(LineWidth of Wire WIREONE, ORIENTATION of PowerPort PORTVCC, Style of PowerPort PORTVCC and 1 more)",
            false},
           {"a designator's owner that is not a number", [](Records& r) { set_field(r[5], "OwnerIndex", "4Q"); },
            "1 field naming a record's owner or part is not a number, read as 0 (OwnerIndex of a Designator)", false},
       }) {
    SCOPED_TRACE(c.name);
    Records records = board_records();
    c.damage(records);
    const Runs runs = run_board_commands(records);
    for (const auto& [command, result] : runs.results) {
      EXPECT_EQ(result.status, 0) << command << "\n" << result.err;
      const std::vector<std::string> lines = lines_starting(result.err, "Warning: ");
      ASSERT_EQ(lines.size(), 1u) << command << "\n" << result.err;
      EXPECT_NE(lines[0].find("Board.SchDoc"), std::string::npos) << command << ": " << lines[0];
      EXPECT_NE(lines[0].find(c.finding), std::string::npos) << command << ": " << lines[0];
    }
    EXPECT_NE(runs.compiled.find(c.finding), std::string::npos) << runs.compiled.substr(0, 2000);
    EXPECT_NE(runs.manifest.find(c.finding), std::string::npos) << runs.manifest;
    EXPECT_EQ(runs.dump.status, 0) << runs.dump.err;
    const std::vector<std::string> dump_lines = lines_starting(runs.dump.err, "Warning: ");
    if (c.read_in_part) {
      ASSERT_EQ(dump_lines.size(), 1u) << runs.dump.err;
      EXPECT_NE(dump_lines[0].find(c.finding), std::string::npos) << dump_lines[0];
      EXPECT_NE(runs.dump.out.find("\"Issues\""), std::string::npos) << runs.dump.out.substr(0, 1000);
    } else {
      // The dump shows every record as stored, the damaged ones too: nothing is left out of it.
      EXPECT_TRUE(dump_lines.empty()) << runs.dump.err;
    }
  }
}

// Parts without a designator have no row in the netlist, the bill of materials or the design
// document: each names every part it leaves out (the design document among its diagnostics too),
// while the compile and the review, which carry the parts, say nothing. A part of several without a designator is left out too, its pins with
// it, instead of naming its pins by their part letters alone, which the netlist refused.
TEST(RecordLosses, TheProductsListingPartsByDesignatorNameThePartsWithoutOne) {
  std::vector<std::string> records = board_records();
  set_field(records[5], "Text", "");
  set_field(records[9], "Text", "");
  // U1 of two parts, drawn once for each, its designator empty too.
  for (const char* part : {"1", "2"}) {
    const std::string owner = std::to_string(records.size());
    const std::string id = std::string("UPART") + part;
    records.push_back("|RECORD=1|OwnerIndex=0|PartCount=3|CurrentPartId=" + std::string(part) +
                      "|LibReference=DUAL|Location.X=50|Location.Y=10|UniqueID=" + id);
    records.push_back("|RECORD=34|OwnerIndex=" + owner + "|Name=Designator|Text=");
    records.push_back("|RECORD=2|OwnerIndex=" + owner + "|OwnerPartId=1|Designator=1|Name=A|Location.X=40|Location.Y=" +
                      (part == std::string("1") ? "10" : "50") + "|UniqueID=" + id + "A");
    records.push_back("|RECORD=2|OwnerIndex=" + owner + "|OwnerPartId=2|Designator=2|Name=B|Location.X=60|Location.Y=" +
                      (part == std::string("1") ? "50" : "10") + "|UniqueID=" + id + "B");
  }
  const Runs runs = run_board_commands(records);
  for (const auto& [command, result] : runs.results) {
    EXPECT_EQ(result.status, 0) << command << "\n" << result.err;
    const std::vector<std::string> lines = lines_starting(result.err, "warning: ");
    const std::string product = command == "netlist-json"  ? "the netlist"
                                : command == "bom-json"    ? "the bill of materials"
                                : command == "design-json" ? "the design document"
                                                           : "";
    if (product.empty()) {
      EXPECT_TRUE(lines.empty()) << command << "\n" << result.err;
      continue;
    }
    std::vector<std::string> expected;
    for (const char* id : {"RES on Board.SchDoc (unique id \\RONE)", "RES on Board.SchDoc (unique id \\RTWO)",
                           "DUAL on Board.SchDoc (unique id \\UPART2)"}) {
      expected.push_back(std::string("warning: component ") + id + " has no designator and is left out of " + product);
    }
    EXPECT_EQ(lines, expected) << command;
  }
  // The design document holds each of its own among its diagnostics.
  std::size_t unlisted = 0;
  for (std::size_t at = runs.design.find("\"unlisted_component\""); at != std::string::npos;
       at = runs.design.find("\"unlisted_component\"", at + 1)) {
    ++unlisted;
  }
  EXPECT_EQ(unlisted, 3u) << runs.design.substr(0, 2000);
  EXPECT_NE(runs.design.find("has no designator and is left out of the design document"), std::string::npos);
}

// The board undamaged: every command reads it whole and tells of nothing.
TEST(RecordLosses, TheUndamagedBoardIsToldOfNothing) {
  const Runs runs = run_board_commands(board_records());
  for (const auto& [command, result] : runs.results) {
    EXPECT_EQ(result.status, 0) << command << "\n" << result.err;
    EXPECT_TRUE(lines_starting(result.err, "Warning: ").empty()) << command << "\n" << result.err;
    EXPECT_TRUE(lines_starting(result.err, "warning: ").empty()) << command << "\n" << result.err;
  }
  EXPECT_TRUE(runs.dump.err.empty()) << runs.dump.err;
  EXPECT_NE(runs.compiled.find("\"NetR1_2\""), std::string::npos);
}

}  // namespace
}  // namespace norvex::cli
