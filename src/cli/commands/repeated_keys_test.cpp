// A key a project file gives twice, run as the program: each reader of a file kind takes one of
// the values by its own rule and says so, and every command that reads the file tells it once on
// standard error through the one printer, the products with room for it carrying it too. The
// same inputs without the second key tell nothing of the kind.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cli/commands/compile/unusual_projects_test_support.hpp"
#include "cli/program_runner_test_support.hpp"
#include "core/testing_temp_dir.hpp"
#include "platform/files.hpp"
#include "refactor/system/system_refactor_test_support.hpp"

namespace norvex::cli::repeated_keys {
namespace {

namespace fs = std::filesystem;
namespace up = cli::unusual_projects;
using norvex::testing::ProgramResult;
using norvex::testing::run_program_process;
using norvex::testing::warning_lines;

// A flat board of two sheets, with an annotation file that renames the net GND and a structure
// file that names the top sheet; `extra` is inserted into the file of that extension after the
// first `after`.
struct Extra {
  std::string extension;
  std::string after;
  std::string text;
};

fs::path write_board(const fs::path& folder, const Extra& extra) {
  const auto with = [&](const char* extension, std::string text) {
    if (extra.extension == extension) text.insert(text.find(extra.after) + extra.after.size(), extra.text);
    return text;
  };
  up::write_text_file(folder / "Board.PrjPcb", with("PrjPcb", "[Design]\r\nHierarchyMode=1\r\n[Document1]\r\n"
                                                              "DocumentPath=Main.SchDoc\r\n[Document2]\r\n"
                                                              "DocumentPath=Other.SchDoc\r\n"));
  up::write_sheet(folder / "Main.SchDoc", "MAINDOCID", up::grounded_part(1, "1", "C1", 100));
  up::write_sheet(folder / "Other.SchDoc", "OTHERDOCID", up::grounded_part(1, "2", "C2", 100));
  up::write_text_file(folder / "Board.Annotation",
                      with("Annotation", "[NetNameManager]\r\nOriginalNetName1=GND\r\nOverrideNetName1=GROUND\r\n"));
  up::write_text_file(folder / "Board.PrjPcbStructure",
                      with("PrjPcbStructure", "Record=TopLevelDocument|FileName=Main.SchDoc\r\n"));
  return folder / "Board.PrjPcb";
}

// The clean System with a line added after its system document's DocumentUniqueId.
fs::path write_system(const fs::path& folder, const std::string& extra) {
  const fs::path prjmbd = refactor::system::testing::write_clean_system(folder).prjmbd;
  std::string text = platform::read_file(prjmbd).value_or("");
  const std::size_t at = text.find("\r\n", text.find("DocumentUniqueId="));
  text.insert(at + 2, extra);
  up::write_text_file(prjmbd, text);
  return prjmbd;
}

struct Repeat {
  const char* what;
  std::function<fs::path(const fs::path&, bool)> write;  // the input, with the key given twice or not
  std::string told;                                      // the line on standard error
  std::string code;                                      // what the compile's product carries
  bool project_file = false;                             // read by extract too, which reads no companion
};

std::vector<Repeat> repeats() {
  const auto board = [](Extra extra) {
    return [=](const fs::path& folder, bool twice) { return write_board(folder, twice ? extra : Extra{}); };
  };
  const std::string told = "Warning: Board.PrjPcb: repeated_project_key, 1 warning: project file gives a key twice: ";
  return {
      {"an option of the board project", board({"PrjPcb", "HierarchyMode=1\r\n", "HierarchyMode=2\r\n"}),
       told + "HierarchyMode of [Design], in Board.PrjPcb", "repeated_project_key", true},
      {"the path of a board project's document",
       board({"PrjPcb", "DocumentPath=Main.SchDoc\r\n", "DocumentPath=Other.SchDoc\r\n"}),
       told + "DocumentPath of [Document1], in Board.PrjPcb", "repeated_project_key", true},
      {"a field of an annotation row", board({"Annotation", "GROUND\r\n", "overridenetname1=EARTH\r\n"}),
       "Warning: Board.Annotation: repeated_project_key, 1 warning: project file gives a key twice: "
       "overridenetname1, in Board.Annotation",
       "repeated_project_key"},
      {"a field of a structure line", board({"PrjPcbStructure", "Main.SchDoc", "|FILENAME=Other.SchDoc"}),
       "Warning: Board.PrjPcbStructure: repeated_project_key, 1 warning: project file gives a key twice: FILENAME of "
       "line 1, in Board.PrjPcbStructure",
       "repeated_project_key"},
      {"a key of a system project's member",
       [](const fs::path& folder, bool twice) { return write_system(folder, twice ? "DocumentUniqueId=OTHER\r\n" : ""); },
       "Warning: System.PrjMbd: ini_duplicate_key, 1 warning: duplicate key at line 7: DocumentUniqueId",
       "ini_duplicate_key"},
  };
}

struct KeyedRun {
  std::vector<std::string> args;  // the input's place left empty
  std::string product;            // the file that carries the finding; none for standard error alone
};

std::vector<KeyedRun> runs_of(const Repeat& repeat, const fs::path& input) {
  if (input.extension() == ".PrjMbd") {
    // A System's compilation has no member for what its project file's reader finds; the
    // review's manifest does.
    return {{{"compile", "", "-o", "compiled.json"}, ""},
            {{"design", "", "-o", "review"}, "review/design_review_manifest.json"},
            {{"inspect", "system-nets", ""}, ""},
            {{"inspect", "projects", ""}, ""}};
  }
  std::vector<KeyedRun> runs{{{"compile", "", "-o", "compiled.json"}, "compiled.json"},
                        {{"semantic-compile", "compiled-json", "", "--output", "model.json"}, "model.json"},
                        {{"semantic-compile", "netlist-json", "", "--output", "netlist.json"}, ""},
                        {{"design", "", "-o", "review"}, "review/design_review_manifest.json"}};
  if (repeat.project_file) runs.push_back({{"extract", "", "-o", "symbols"}, ""});
  return runs;
}

TEST(RepeatedKeys, EveryCommandThatReadsTheFileTellsAKeyGivenTwice) {
  for (const Repeat& repeat : repeats()) {
    for (const bool twice : {true, false}) {
      const norvex::testing::ScopedTempDir dir;
      const fs::path folder = fs::canonical(dir.path());
      const fs::path input = repeat.write(folder / "in", twice);
      for (KeyedRun run : runs_of(repeat, input)) {
        *std::find(run.args.begin(), run.args.end(), "") = input.string();
        const ProgramResult result = run_program_process(run.args, {.working_directory = folder});
        const std::string name = std::string(repeat.what) + (twice ? "" : " (once)") + ", " + run.args[0] + " " +
                                 run.args[1];
        EXPECT_EQ(result.status, 0) << name << "\n" << result.err;
        const std::vector<std::string> lines = warning_lines(result.err);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), repeat.told), twice ? 1 : 0) << name << "\n" << result.err;
        if (run.product.empty()) continue;
        const std::string product = platform::read_file(folder / run.product).value_or("");
        EXPECT_EQ(product.find(repeat.code) != std::string::npos, twice) << name;
      }
    }
  }
}

// What each reader takes of a key given twice: the project's options their first value, the
// annotation file its last override.
TEST(RepeatedKeys, EachReaderTakesOneValueByItsRule) {
  struct Case {
    const char* what;
    Extra extra;
    std::string found;   // in the compile's product
    std::string absent;  // not in it
  };
  const Case cases[] = {
      {"two hierarchy modes", {"PrjPcb", "HierarchyMode=1\r\n", "HierarchyMode=2\r\n"}, "\"hierarchy_mode_value\":1",
       "\"hierarchy_mode_value\":2"},
      {"two overrides of one net", {"Annotation", "GROUND\r\n", "OverrideNetName1=EARTH\r\n"}, "EARTH", "GROUND"},
  };
  for (const Case& c : cases) {
    const norvex::testing::ScopedTempDir dir;
    const fs::path folder = fs::canonical(dir.path());
    const fs::path input = write_board(folder, c.extra);
    const ProgramResult result =
        run_program_process({"compile", input.string(), "-o", "compiled.json"}, {.working_directory = folder});
    ASSERT_EQ(result.status, 0) << c.what << "\n" << result.err;
    const std::string product = platform::read_file(folder / "compiled.json").value_or("");
    EXPECT_NE(product.find(c.found), std::string::npos) << c.what;
    EXPECT_EQ(product.find(c.absent), std::string::npos) << c.what;
  }
}

}  // namespace
}  // namespace norvex::cli::repeated_keys
