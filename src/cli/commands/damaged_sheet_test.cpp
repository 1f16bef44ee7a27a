#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <string>
#include <vector>

#include "cli/program_runner_test_support.hpp"
#include "core/bytes.hpp"
#include "core/compound_file_test_support.hpp"
#include "core/testing_corpus.hpp"
#include "core/testing_frames.hpp"
#include "core/testing_temp_dir.hpp"
#include "multiboard/system/system_fixture_test_support.hpp"
#include "platform/files.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"

namespace norvex::cli {
namespace {

namespace fs = std::filesystem;
using norvex::testing::run_program_process;
using norvex::testing::warning_lines;

// The real project's sheet with its FileHeader stream changed by `damage`, written again by our
// own compound-file writer beside every other stream and storage of the sheet.
template <class Damage>
std::string damaged_real_sheet(Damage damage) {
  return sch::schdoc::testing::with_damaged_file_header(
      norvex::testing::corpus_project_folder() / "Schematics" / "10_Misc.SchDoc", damage);
}

// Where the frame of the record at `index` of the stream starts (the header is record 0).
std::size_t frame_offset(const std::string& stream, std::size_t index) {
  std::size_t p = 0;
  for (std::size_t i = 0; i < index; ++i) p += 4 + (core::load_le<std::uint32_t>(stream.data() + p) & 0xFFFFFF);
  return p;
}

struct CommandRuns {
  norvex::testing::ProgramResult compile;
  norvex::testing::ProgramResult dump;
  norvex::testing::ProgramResult design;
  std::string compiled;
  std::string manifest;
  std::string bindings;  // the page's
};

// compile, json-dump and design of the damaged sheet, each in a folder of its own.
CommandRuns run_commands(const std::string& bytes) {
  norvex::testing::ScopedTempDir dir;
  norvex::testing::write_test_file(dir.path() / "10_Misc.SchDoc", bytes);
  const norvex::testing::ProgramOptions here{.working_directory = dir.path()};
  CommandRuns run;
  run.compile = run_program_process({"compile", "10_Misc.SchDoc", "-o", "compiled.json"}, here);
  run.dump = run_program_process({"json-dump", "10_Misc.SchDoc"}, here);
  run.design = run_program_process({"design", "10_Misc.SchDoc", "-o", "review"}, here);
  run.compiled = platform::read_file(dir.path() / "compiled.json").value_or("");
  run.manifest = platform::read_file(dir.path() / "review" / "design_review_manifest.json").value_or("");
  run.bindings = platform::read_file(dir.path() / "review" / "schematic_graphics" / "p0000.bindings.json").value_or("");
  return run;
}

void expect_findings_told(const CommandRuns& run, const std::vector<std::string>& findings);
void expect_finding_told(const CommandRuns& run, const std::string& finding);

// A damaged length prefix in the real sheet was read as the end of the sheet: compile said it
// had compiled it, with none of its instances. Every command now refuses the sheet, naming the
// stream, the object record and where its frame starts.
TEST(DamagedSheet, EveryCommandRefusesADamagedRecordFrame) {
  std::size_t offset = 0;
  const std::string bytes = damaged_real_sheet([&](std::string& stream) {
    offset = frame_offset(stream, 3);
    stream.replace(offset, 4, norvex::testing::u32(0));
  });
  const CommandRuns run = run_commands(bytes);
  const std::string named = "stream: \"FileHeader\", record_index: 2, byte_offset: " + std::to_string(offset);
  for (const auto* result : {&run.compile, &run.dump, &run.design}) {
    EXPECT_EQ(result->status, 1) << result->err;
    EXPECT_NE(result->err.find(named), std::string::npos) << result->err;
    EXPECT_NE(result->err.find("text record's length prefix is 0"), std::string::npos) << result->err;
  }
  EXPECT_TRUE(run.compiled.empty());
  EXPECT_EQ(run.dump.out, "");
}

// A Weight below the records reads only as many as it says, one above them reads them all:
// either is a finding the user is told of by each command, beside its product, which carries it
// too.
TEST(DamagedSheet, EveryCommandTellsOfAWeightThatDisagreesWithTheRecords) {
  struct Case {
    const char* weight;
    std::string finding;
  };
  for (const Case& c : {Case{"10", "FileHeader stream: Weight=10 but 5559 object records follow, 5549 not read"},
                        Case{"6000", "FileHeader stream: Weight=6000 but 5559 object records follow"}}) {
    expect_finding_told(run_commands(damaged_real_sheet([&](std::string& stream) { sch::schdoc::testing::replace_header_weight(stream, c.weight); })),
                        c.finding);
  }
}

void expect_findings_told(const CommandRuns& run, const std::vector<std::string>& findings) {
  for (const auto* result : {&run.compile, &run.dump, &run.design}) {
    EXPECT_EQ(result->status, 0) << result->err;
    std::size_t lines = 0;
    for (std::size_t at = result->err.find("Warning: "); at != std::string::npos; at = result->err.find("Warning: ", at + 1)) {
      ++lines;
      const std::string line = result->err.substr(at, result->err.find('\n', at) - at);
      EXPECT_NE(line.find("10_Misc.SchDoc"), std::string::npos) << line;
      for (const std::string& finding : findings) EXPECT_NE(line.find(finding), std::string::npos) << line;
    }
    EXPECT_EQ(lines, 1u) << result->err;
  }
  EXPECT_NE(run.compiled.find("\"partly_read_schematic_source\""), std::string::npos);
  // json-dump lists the issues, one a line, their texts escaped as JSON.
  const std::string issues_opening = "\"Issues\": [\n";
  const std::size_t issues = run.dump.out.find(issues_opening);
  ASSERT_NE(issues, std::string::npos) << run.dump.out.substr(0, 2000);
  const std::size_t listed = issues + issues_opening.size();
  const std::string block = run.dump.out.substr(listed, run.dump.out.find("\n    ]", listed) - listed);
  std::vector<std::string> entries;
  for (std::size_t at = 0; at <= block.size();) {
    const std::size_t end = std::min(block.find('\n', at), block.size());
    entries.push_back(block.substr(at, end - at));
    at = end + 1;
  }
  ASSERT_EQ(entries.size(), findings.size()) << block;
  for (std::size_t k = 0; k < findings.size(); ++k) {
    EXPECT_NE(entries[k].find(findings[k]), std::string::npos) << entries[k];
    EXPECT_NE(run.compiled.find(findings[k]), std::string::npos) << findings[k];
    EXPECT_NE(run.manifest.find(findings[k]), std::string::npos) << run.manifest;
    EXPECT_NE(run.bindings.find(findings[k]), std::string::npos) << run.bindings.substr(0, 500);
  }
  EXPECT_NE(run.bindings.find("\"reason\":\""), std::string::npos) << run.bindings.substr(0, 500);
}

void expect_finding_told(const CommandRuns& run, const std::string& finding) { expect_findings_told(run, {finding}); }

// A component of the real sheet whose PartCount holds a letter: it reads as a part of none, so
// the compile holds it apart from the other parts of its designator and tells of both. The
// netlist cannot name the terminals of a designator held twice and is refused, and its refusal
// alone names no sheet: the command tells first what the compile found, as compile does.
TEST(DamagedSheet, ACommandThatRefusesItsProductTellsFirstWhatTheCompileFound) {
  const std::string bytes = sch::schdoc::testing::with_damaged_file_header(
      norvex::testing::corpus_project_folder() / "Schematics" / "09_USB3_0_FIFO.SchDoc", [](std::string& stream) {
        const std::size_t record = stream.find("|RECORD=1|");
        ASSERT_NE(record, std::string::npos);
        const std::size_t count = stream.find("|PartCount=", record) + std::string_view("|PartCount=").size();
        ASSERT_LT(count, stream.find('\0', record));
        stream[count] = 'Q';
      });
  norvex::testing::ScopedTempDir dir;
  norvex::testing::write_test_file(dir.path() / "09_USB3_0_FIFO.SchDoc", bytes);
  const norvex::testing::ProgramOptions here{.working_directory = dir.path()};
  const auto compile = run_program_process({"compile", "09_USB3_0_FIFO.SchDoc", "-o", "compiled.json"}, here);
  const auto netlist = run_program_process({"semantic-compile", "netlist-json", "09_USB3_0_FIFO.SchDoc"}, here);
  EXPECT_EQ(compile.status, 0) << compile.err;
  const std::vector<std::string> told = warning_lines(compile.err);
  ASSERT_EQ(told.size(), 2u) << compile.err;
  EXPECT_NE(told[1].find("shared_component_designator"), std::string::npos) << told[1];
  for (const std::string& line : told) EXPECT_NE(line.find("09_USB3_0_FIFO.SchDoc"), std::string::npos) << line;
  EXPECT_EQ(netlist.status, 1) << netlist.err;
  EXPECT_EQ(netlist.out, "");
  EXPECT_EQ(warning_lines(netlist.err), told) << netlist.err;
  EXPECT_LT(netlist.err.rfind("Warning: "), netlist.err.find("error: semantic compile failed: Contract")) << netlist.err;
}

// A stream of the real sheet whose directory entry records it as a storage read as absent: the
// sheet's pictures, or its Additional records, were gone and every command said nothing. Each
// now tells the entry, beside its product, which carries it too; and so for a stream whose
// sectors end before its size, and for one whose size ends inside a picture.
TEST(DamagedSheet, EveryCommandTellsOfAStreamTheFileDoesNotHoldWhole) {
  const std::string sheet = platform::read_file(norvex::testing::corpus_project_folder() / "Schematics" / "10_Misc.SchDoc").value();
  for (const auto& [stream, finding] : std::initializer_list<std::pair<std::string_view, std::string>>{
           {"Storage", "entry Storage is recorded as a storage but holds 6381 bytes, not read"},
           {"Additional", "entry Additional is recorded as a storage but holds 75 bytes, not read"}}) {
    expect_finding_told(run_commands(core::testing::with_entry_type(sheet, stream, 1)), finding);
  }
  // The sheet's pictures cut where their sectors' chain ends early read as a shorter stream:
  // the page drew its logo approximately for want of an image, and json-dump said nothing.
  // The rows' reading then tells which picture that cut (the text holds the row's name first).
  const std::string logo_cut = " at byte 34 runs past the stream's end, its body not read";
  expect_findings_told(run_commands(core::testing::with_chain_cut(sheet, "Storage").value()),
                       {"stream Storage records 6381 bytes but its sectors hold 3072, the rest not read", logo_cut});
  // A recorded size lowered into the logo's row read as a shorter, intact stream whose last
  // picture was empty; the reading of the rows alone can tell it.
  expect_finding_told(run_commands(core::testing::with_entry_size(sheet, "Storage", 6381 - 100)), logo_cut);
}

// The board's one sheet written again with a Weight that reads two of its eight records.
void damage_board_sheet(const fs::path& sheet) {
  norvex::testing::write_test_file(sheet, sch::schdoc::testing::with_damaged_file_header(sheet, [](std::string& stream) {
                                     sch::schdoc::testing::replace_header_weight(stream, "2");
                                   }));
}

constexpr std::string_view kBoardFinding = "FileHeader stream: Weight=2 but 8 object records follow, 6 not read";

// The commands that read a sheet beyond compile, json-dump and design tell of one read in part
// as they do: one line on standard error naming the sheet and what was not read.
TEST(DamagedSheet, EveryOtherCommandThatReadsTheSheetTellsOfAWeightBelowTheRecords) {
  norvex::testing::ScopedTempDir dir;
  const fs::path root = fs::canonical(dir.path());
  multiboard::system::testing::write_small_board(root / "Board", "Board", {"GND", "VCC"});
  damage_board_sheet(root / "Board" / "Board.SchDoc");
  const norvex::testing::ProgramOptions here{.working_directory = root / "Board"};
  const std::vector<std::vector<std::string>> runs{
      {"semantic-compile", "netlist-json", "Board.PrjPcb"},
      {"semantic-compile", "compiled-json", "Board.SchDoc"},
      {"extract", "Board.SchDoc", "-o", "symbols"},
      {"extract", "Board.PrjPcb", "-o", "project-symbols"},
  };
  for (const auto& args : runs) {
    const auto result = run_program_process(args, here);
    EXPECT_EQ(result.status, 0) << args[0] << " " << args[1] << "\n" << result.err;
    const std::vector<std::string> lines = warning_lines(result.err);
    ASSERT_EQ(lines.size(), 1u) << args[0] << " " << args[1] << "\n" << result.err;
    EXPECT_NE(lines[0].find("Board.SchDoc"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(kBoardFinding), std::string::npos) << lines[0];
  }
}

// A board of a multi-board system with a sheet read in part: every command that prepares the
// system tells of it once for the board, however many modules place it, naming the board project,
// the sheet and what was not read; the compilation and the review carry it as an issue.
TEST(DamagedSheet, ASheetOfASystemsBoardIsToldByEveryCommandThatPreparesTheSystem) {
  norvex::testing::ScopedTempDir dir;
  const fs::path root = fs::canonical(dir.path());
  const auto fixture = multiboard::system::testing::write_system_fixture(root, {});
  damage_board_sheet(root / "Power" / "Power.SchDoc");
  const std::string board = (root / "Power" / "Power.PrjPcb").string();
  const std::vector<std::vector<std::string>> runs{
      {"compile", fixture.prjmbd.string(), "-o", (root / "compiled.json").string()},
      {"design", fixture.prjmbd.string(), "-o", (root / "review").string()},
      {"inspect", "system-nets", fixture.prjmbd.string()},
  };
  for (const auto& args : runs) {
    const auto result = run_program_process(args);
    // The inspection's status tells of the fixture's modules it cannot resolve, not of the sheet.
    if (args[0] != "inspect") EXPECT_EQ(result.status, 0) << args[0] << "\n" << result.err;
    // The findings of the fixture's own system document are told beside it.
    std::vector<std::string> lines;
    for (const std::string& line : warning_lines(result.err)) {
      if (line.starts_with("Warning: " + board + ": ")) lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 1u) << args[0] << "\n" << result.err;
    EXPECT_NE(lines[0].find(kBoardFinding), std::string::npos) << lines[0];
    EXPECT_TRUE(lines[0].ends_with("Power.SchDoc")) << lines[0];
  }
  EXPECT_NE(platform::read_file(root / "compiled.json").value_or("").find(kBoardFinding), std::string::npos);
  EXPECT_NE(platform::read_file(root / "review" / "design_review_manifest.json").value_or("").find(kBoardFinding),
            std::string::npos);
}

}  // namespace
}  // namespace norvex::cli
