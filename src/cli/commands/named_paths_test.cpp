// Every command given an input that is not there, a folder where a file belongs, a companion file
// that is not there, or a file it cannot read, fails naming the path it is about: a bare "No such
// file or directory" or a reader's "RECORD 9999 is outside 0 to 255" leaves the user to guess
// which of the files they named is meant.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "cli/commands/compile/unusual_projects_test_support.hpp"
#include "cli/program_runner_test_support.hpp"
#include "core/testing_temp_dir.hpp"
#include "multiboard/system/system_fixture_test_support.hpp"
#include "refactor/csv_input/field_map_test_support.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"

namespace norvex::cli {
namespace {

namespace fs = std::filesystem;
using norvex::testing::run_program_process;
using norvex::testing::write_test_file;

struct Case {
  std::vector<std::string> args;
  std::string named;  // the path the last line must hold
};

void expect_last_lines_name(const fs::path& root, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& arg : c.args) shown += arg + " ";
    const auto result = run_program_process(c.args, {.working_directory = root});
    EXPECT_EQ(result.status, 1) << shown << "\n" << result.err;
    ASSERT_TRUE(result.err.ends_with("\n")) << shown << "\n" << result.err;
    const std::size_t start = result.err.rfind('\n', result.err.size() - 2);
    const std::string last = result.err.substr(start == std::string::npos ? 0 : start + 1);
    EXPECT_NE(last.find(c.named), std::string::npos) << shown << "\n" << result.err;
  }
}

TEST(NamedPaths, EveryCommandNamesTheFileItCannotRead) {
  norvex::testing::ScopedTempDir dir;
  const fs::path root = fs::canonical(dir.path());
  multiboard::system::testing::write_small_board(root, "Board", {"GND", "VCC"});
  write_test_file(root / "map.csv", refactor::testing::field_map_csv_text({}));
  for (const char* folder : {"Folder.SchDoc", "Folder.PrjPcb", "Folder.PrjMbd", "Folder.SchLib", "Folder.PcbLib",
                             "Folder.PcbDoc", "Folder.csv", "Folder.json"}) {
    fs::create_directory(root / folder);
  }
  const std::vector<Case> cases{
      {{"compile", "Nope.SchDoc"}, "Nope.SchDoc"},
      {{"compile", "Nope.PrjPcb"}, "Nope.PrjPcb"},
      {{"compile", "Nope.PrjMbd"}, "Nope.PrjMbd"},
      {{"compile", "Folder.PrjPcb"}, "Folder.PrjPcb"},
      {{"semantic-compile", "netlist-json", "Nope.PrjPcb"}, "Nope.PrjPcb"},
      {{"semantic-compile", "summary", "Folder.SchDoc"}, "Folder.SchDoc"},
      {{"json-dump", "Nope.SchDoc"}, "Nope.SchDoc"},
      {{"json-dump", "Folder.SchLib"}, "Folder.SchLib"},
      {{"extract", "Nope.SchDoc", "-o", "out"}, "Nope.SchDoc"},
      {{"extract", "Folder.PcbDoc", "-o", "out"}, "Folder.PcbDoc"},
      {{"split", "Nope.SchLib", "-o", "out"}, "Nope.SchLib"},
      {{"split", "Folder.PcbLib", "-o", "out"}, "Folder.PcbLib"},
      {{"inspect", "projects", "Nope.PrjMbd"}, "Nope.PrjMbd"},
      {{"inspect", "system-nets", "Folder.PrjMbd"}, "Folder.PrjMbd"},
      {{"design", "Nope.PrjPcb", "-o", "review"}, "Nope.PrjPcb"},
      {{"design", "Folder.PrjMbd", "-o", "review"}, "Folder.PrjMbd"},
      // The project missing behind a field map that is there.
      {{"refactor", "Nope.PrjPcb", "--field-map", "map.csv", "-o", "out"}, "Nope.PrjPcb"},
      {{"refactor", "Nope.PrjMbd", "--field-map", "map.csv", "-o", "out"}, "Nope.PrjMbd"},
      {{"refactor", "Board.PrjPcb", "--field-map", "Nope.csv", "-o", "out"}, "Nope.csv"},
      {{"refactor", "Board.PrjPcb", "--field-map", "Folder.json", "-o", "out"}, "Folder.json"},
      {{"refactor", "Board.PrjPcb", "--proposal", "Nope.json", "-o", "out"}, "Nope.json"},
      {{"refactor", "Board.PrjPcb", "--proposal", "Folder.json", "-o", "out"}, "Folder.json"},
  };
  expect_last_lines_name(root, cases);
}

// A file that is there but holds what its reader refuses: a sheet with a record of a kind no
// sheet has, a board document that is no compound file. The reader's text names neither.
TEST(NamedPaths, EveryCommandNamesTheFileItRefuses) {
  norvex::testing::ScopedTempDir dir;
  const fs::path root = fs::canonical(dir.path());
  namespace fixture = sch::schdoc::testing;
  multiboard::system::testing::write_small_board(root, "Damaged", {"GND"});
  write_test_file(root / "Damaged.SchDoc",
                  fixture::compound_file({{"FileHeader", fixture::warehouse({std::string(fixture::kSheet),
                                                                             "|RECORD=9999|OwnerIndex=0"})}}));
  multiboard::system::testing::write_small_board(root, "Routed", {"GND"});
  write_test_file(root / "Routed.PrjPcb", "[Design]\r\nVersion=1.0\r\n\r\n[Document1]\r\nDocumentPath=Routed.SchDoc\r\n"
                                          "\r\n[Document2]\r\nDocumentPath=Routed.PcbDoc\r\n");
  write_test_file(root / "Routed.PcbDoc", "not a compound file");
  write_test_file(root / "map.csv", refactor::testing::field_map_csv_text({}));
  expect_last_lines_name(root, {
                                   {{"json-dump", "Damaged.SchDoc"}, "Damaged.SchDoc"},
                                   {{"json-dump", "--tagged", "Damaged.SchDoc"}, "Damaged.SchDoc"},
                                   {{"refactor", "Damaged.PrjPcb", "--field-map", "map.csv", "-o", "out"}, "Damaged.SchDoc"},
                                   {{"design", "Routed.PrjPcb", "-o", "review"}, "Routed.PcbDoc"},
                               });
}

// Two grounded parts on one sheet, each record's first `from` written as `to`.
fs::path write_two_parts(const fs::path& folder, const std::string& from, const std::string& to) {
  namespace up = unusual_projects;
  std::vector<std::string> records;
  for (const auto& [first, id, designator, x] : {std::tuple{1, "1", "R1", 100}, std::tuple{5, "2", "R2", 300}}) {
    for (std::string record : up::grounded_part(first, id, designator, x)) {
      if (const std::size_t at = record.find(from); at != std::string::npos) record.replace(at, from.size(), to);
      records.push_back(std::move(record));
    }
  }
  up::write_project(folder / "Board.PrjPcb", {"Parts.SchDoc"}, "1");
  up::write_sheet(folder / "Parts.SchDoc", "PARTSDOCID", records);
  return folder / "Board.PrjPcb";
}

// A sheet whose objects repeat one UniqueID or whose pin has no designator, refused deep in the
// compile or by the netlist: the refusal's fixed text follows the sheet it is about.
TEST(NamedPaths, EveryRefusalOfASheetsIdentitiesNamesTheSheetBeforeItsText) {
  norvex::testing::ScopedTempDir dir;
  const fs::path root = fs::canonical(dir.path());
  write_test_file(root / "map.csv", refactor::testing::field_map_csv_text({}));
  // "{in}" the project, "{out}" a folder beside it, "{map}" a field map of no rows
  using Args = std::vector<std::string>;
  const Args compile{"compile", "{in}"};
  const Args summary{"semantic-compile", "summary", "{in}"};
  const Args design{"design", "{in}", "-o", "{out}"};
  const struct {
    const char* what;
    std::string from;  // the text each record of the sheet has replaced
    std::string to;
    std::vector<Args> runs;
    std::string told;  // the end of the last line
  } kinds[] = {
      {"two power ports of one UniqueID", "UniqueID=G2", "UniqueID=G1", {compile, summary, design},
       "Parts.SchDoc: duplicate stable schematic identity address\" }"},
      {"two pins of one UniqueID", "UniqueID=P2", "UniqueID=P1", {compile, summary, design},
       "Parts.SchDoc: graphical artifact selector resolves to multiple targets\" }"},
      {"a pin without a designator", "Designator=1|Name=A", "Designator=|Name=A",
       {{"semantic-compile", "netlist-json", "{in}"}}, "Parts.SchDoc: /nets/terminals/0/pin: identity must be non-empty\" }"},
      // The rename's refusal of the net it cannot trace names the sheet before the gap, and what
      // the loader told of the pins after it.
      {"a pin without a designator, renamed", "Designator=1|Name=A", "Designator=|Name=A",
       {{"refactor", "{in}", "--field-map", "{map}", "-o", "{out}"}},
       "coverage: Parts.SchDoc: hardware designation unavailable (what the sources lost: design source left out 2 "
       "pins with an empty designator from the terminals of their nets (pin A of component UniqueID C1 at (100, 100) "
       "and pin A of component UniqueID C2 at (300, 100)), in Parts.SchDoc)"},
  };
  for (const auto& kind : kinds) {
    const fs::path input = write_two_parts(root / kind.what, kind.from, kind.to);
    for (Args args : kind.runs) {
      for (std::string& arg : args) {
        if (arg == "{in}") arg = input.string();
        if (arg == "{out}") arg = (root / kind.what / "out").string();
        if (arg == "{map}") arg = (root / "map.csv").string();
      }
      const auto result = run_program_process(args, {.working_directory = root});
      EXPECT_EQ(result.status, 1) << kind.what << ", " << args[0] << "\n" << result.err;
      EXPECT_TRUE(result.err.ends_with(kind.told + "\n")) << kind.what << ", " << args[0] << "\n" << result.err;
    }
  }
}

}  // namespace
}  // namespace norvex::cli
