// A project whose listed sheet cannot be reached, run as the program: every command that reads
// the project tells the lost document once on standard error, naming it, and the products that
// have room for it carry it too, where they used to compile the rest with nothing said. A
// project that names nothing readable is refused naming the project, never an empty success.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cli/commands/compile/unusual_projects_test_support.hpp"
#include "cli/program_runner_test_support.hpp"
#include "core/testing_temp_dir.hpp"
#include "platform/files.hpp"

namespace norvex::cli {
namespace {

namespace fs = std::filesystem;
using norvex::testing::ProgramResult;
using norvex::testing::run_program_process;
using norvex::testing::warning_lines;
using unusual_projects::grounded_part;
using unusual_projects::write_sheet;
using unusual_projects::write_text_file;

// A flat project of two sheets, Keep.SchDoc with C1 and Lost.SchDoc with C2, the second listed
// by `lost_path`.
void write_two_sheet_project(const fs::path& folder, const std::string& lost_path) {
  write_text_file(folder / "Board.PrjPcb", "[Design]\r\nHierarchyMode=1\r\n[Document1]\r\nDocumentPath=Keep.SchDoc\r\n"
                                           "[Document2]\r\nDocumentPath=" + lost_path + "\r\n");
  write_sheet(folder / "Keep.SchDoc", "KEEPDOCID", grounded_part(1, "1", "C1", 100));
  write_sheet(folder / "Lost.SchDoc", "LOSTDOCID", grounded_part(1, "2", "C2", 100));
}

struct Damage {
  const char* what;
  std::string lost_path;                      // the DocumentPath of the second document
  std::function<void(const fs::path&)> make;  // what becomes of Lost.SchDoc
  std::string code;                           // the finding the products carry
  std::string told;                           // the line on standard error
};

void replace_with(const fs::path& sheet, const std::function<void()>& make) {
  fs::remove(sheet);
  make();
}

std::vector<Damage> damages() {
  const auto keep = [](const fs::path&) {};
  const std::string unresolved = "unresolved_project_schematic";
  const std::string long_name(5000, 'x');
  return {
      {"missing", "Lost.SchDoc", [](const fs::path& s) { fs::remove(s); }, unresolved,
       "Error: design source did not resolve: Lost.SchDoc"},
      {"a folder", "Lost.SchDoc", [](const fs::path& s) { replace_with(s, [&] { fs::create_directory(s); }); }, unresolved,
       "Error: design source did not resolve: Lost.SchDoc"},
      {"a link to itself", "Lost.SchDoc",
       [](const fs::path& s) { replace_with(s, [&] { fs::create_symlink(s.filename(), s); }); }, unresolved,
       "Error: design source did not resolve: Lost.SchDoc"},
      {"a FIFO", "Lost.SchDoc", [](const fs::path& s) { replace_with(s, [&] { ASSERT_EQ(::mkfifo(s.c_str(), 0600), 0); }); },
       unresolved, "Error: design source did not resolve: Lost.SchDoc"},
      {"a link to a device", "Lost.SchDoc",
       [](const fs::path& s) { replace_with(s, [&] { fs::create_symlink("/dev/zero", s); }); }, unresolved,
       "Error: design source did not resolve: Lost.SchDoc"},
      {"a path in another case", "lost.schdoc", keep, unresolved, "Error: design source did not resolve: lost.schdoc"},
      {"a byte that is not UTF-8", "Lo\xffst.SchDoc", keep, unresolved,
       "Error: design source did not resolve: Lo\xc3\xbfst.SchDoc"},
      {"a path 5,000 characters long", long_name + ".SchDoc", keep, unresolved,
       "Error: design source did not resolve: " + long_name + ".SchDoc"},
      {"a path outside the project", "..\\..\\Lost.SchDoc", keep, unresolved,
       "Error: design source did not resolve: ../../Lost.SchDoc"},
      {"an empty path", "", keep, "pathless_project_document", "Warning: project document names no file: Document2, in Board.PrjPcb"},
      {"a path naming a folder", "Sub", [](const fs::path& s) { fs::create_directory(s.parent_path() / "Sub"); },
       "folder_project_document", "Warning: project document names a folder: Sub, in Board.PrjPcb"},
  };
}

struct CommandRun {
  std::vector<std::string> args;
  std::string product;  // the file the run writes, relative to the project folder
};

// compile, every semantic-compile mode, design and extract of the project, each told the lost
// document in one line; the products with diagnostics of their own carry its code.
TEST(LostSources, EveryCommandTellsOfAListedSheetItCannotReach) {
  const std::vector<CommandRun> runs{
      {{"compile", "Board.PrjPcb", "-o", "compiled.json"}, "compiled.json"},
      {{"semantic-compile", "summary", "Board.PrjPcb", "--output", "summary.json"}, ""},
      {{"semantic-compile", "compiled-json", "Board.PrjPcb", "--output", "model.json"}, "model.json"},
      {{"semantic-compile", "netlist-json", "Board.PrjPcb", "--output", "netlist.json"}, ""},
      {{"semantic-compile", "design-json", "Board.PrjPcb", "--output", "design.json"}, "design.json"},
      {{"semantic-compile", "bom-json", "Board.PrjPcb", "--output", "bom.json"}, ""},
      {{"design", "Board.PrjPcb", "-o", "review"}, "review/design_review_manifest.json"},
      {{"extract", "Board.PrjPcb", "-o", "symbols"}, ""},
  };
  for (const Damage& damage : damages()) {
    const norvex::testing::ScopedTempDir dir;
    const fs::path folder = fs::canonical(dir.path());
    write_two_sheet_project(folder, damage.lost_path);
    damage.make(folder / "Lost.SchDoc");
    for (const CommandRun& run : runs) {
      const ProgramResult result = run_program_process(run.args, {.working_directory = folder});
      const std::string name = std::string(damage.what) + ", " + run.args[0] + " " + run.args[1];
      EXPECT_EQ(result.status, 0) << name << "\n" << result.err;
      // Told once, whatever else the run tells (extract, the sheet's part that names no symbol).
      const std::vector<std::string> lines = warning_lines(result.err);
      EXPECT_EQ(std::count(lines.begin(), lines.end(), damage.told), 1) << name << "\n" << result.err;
      if (run.product.empty()) continue;
      const std::string product = platform::read_file(folder / run.product).value_or("");
      const bool manifest = run.args[0] == "design";
      EXPECT_NE(product.find(manifest ? damage.told.substr(damage.told.find(": ") + 2) : "\"" + damage.code + "\""), std::string::npos) << name;
    }
    // The sheet that is there is compiled whole.
    EXPECT_NE(platform::read_file(folder / "bom.json").value_or("").find("\"designator\":\"C1\""), std::string::npos)
        << damage.what;
  }
}

// A project that names nothing any command can read would make an empty product; each command
// refuses it instead, naming the project.
TEST(LostSources, AProjectThatNamesNothingReadableIsRefused) {
  struct Case {
    const char* what;
    std::string text;
    std::string reason;
  };
  const Case cases[] = {
      {"zero bytes", "", "project file is empty"},
      {"no document", "[Design]\r\nHierarchyMode=1\r\n", "project names no readable schematic or board document"},
      {"only missing documents", "[Document1]\r\nDocumentPath=Gone.SchDoc\r\n[Document2]\r\nDocumentPath=Gone.PcbDoc\r\n",
       "project names no readable schematic or board document"},
  };
  const std::vector<std::vector<std::string>> runs{
      {"compile", "Board.PrjPcb", "-o", "compiled.json"},
      {"semantic-compile", "netlist-json", "Board.PrjPcb", "--output", "netlist.json"},
      {"semantic-compile", "bom-json", "Board.PrjPcb"},
      {"design", "Board.PrjPcb", "-o", "review"},
      {"extract", "Board.PrjPcb", "-o", "symbols"},
  };
  for (const Case& c : cases) {
    const norvex::testing::ScopedTempDir dir;
    const fs::path folder = fs::canonical(dir.path());
    write_text_file(folder / "Board.PrjPcb", c.text);
    for (const auto& args : runs) {
      const ProgramResult result = run_program_process(args, {.working_directory = folder});
      EXPECT_EQ(result.status, 1) << c.what << ", " << args[0] << "\n" << result.err;
      EXPECT_EQ(result.out, "") << c.what << ", " << args[0];
      EXPECT_NE(result.err.find("Board.PrjPcb"), std::string::npos) << c.what << ", " << args[0] << "\n" << result.err;
      if (args[0] != "extract") {
        EXPECT_NE(result.err.find(c.reason), std::string::npos) << c.what << ", " << args[0] << "\n" << result.err;
      }
    }
    EXPECT_FALSE(fs::exists(folder / "compiled.json")) << c.what;
    EXPECT_FALSE(fs::exists(folder / "netlist.json")) << c.what;
  }
}

}  // namespace
}  // namespace norvex::cli
