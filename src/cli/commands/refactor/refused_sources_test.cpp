// A source the refactor refuses is named in the failure line: the rule's own words alone ("Referenced
// source is not a file") leave the user to guess which of a project's many files is meant.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "cli/program_runner_test_support.hpp"
#include "design/internal/assembly_parts/written_project_test_support.hpp"
#include "platform/files.hpp"
#include "refactor/csv_input/field_map_test_support.hpp"
#include "refactor/source/admission_test_support.hpp"
#include "refactor/system/system_refactor_test_support.hpp"
#include "sch/schdoc/schdoc_test_support.hpp"

namespace norvex::cli {
namespace {

namespace fs = std::filesystem;
using norvex::testing::run_program_process;
using norvex::testing::write_test_file;

constexpr std::string_view kBoardProgress = "Checking object intent and current source relationships...\n";
constexpr std::string_view kSystemProgress = "Checking System object intent and child source relationships...\n";

void replace_with_folder(const fs::path& file) {
  fs::remove(file);
  fs::create_directory(file);
}

// A wire and its label with no pin on it, on a.SchDoc: a net the compile cannot cover, which
// refuses the project whose compile it is. (Both sheets carry a document identity, so that the net
// is all the compile misses.)
void write_net_without_pins(refactor::testing::SmallProject& p) {
  design::internal::assembly_parts::write_project_sheet(
      p.folder / "a.SchDoc", {"|RECORD=25|OwnerIndex=0|Text=N1|Location.X=10|Location.Y=10|UniqueID=LABEL1",
                              "|RECORD=27|OwnerIndex=0|LocationCount=2|X1=10|Y1=10|X2=50|Y2=10|UniqueID=WIRE1"},
      "", "|UniqueID=SHEETADC");
  design::internal::assembly_parts::write_project_sheet(
      p.folder / "sub" / "b.SchDoc", {"|RECORD=18|OwnerIndex=0|Name=P1|Location.X=10|Location.Y=10|UniqueID=PORT1"}, "",
      "|UniqueID=SHEETBDC");
}
constexpr std::string_view kNetWithoutPins =
    "Incomplete refactor source/identity coverage: terminal-free partition needs source-island identity";

// The damage is done to a small board project our writers make; the line names the file the
// damaged entry leads to, or the project file when the project as a whole is refused.
TEST(RefactorRefusedSources, ABoardProjectsRefusalNamesTheSource) {
  struct Case {
    const char* what;
    std::function<fs::path(refactor::testing::SmallProject&)> damage;  // gives the file to be named
    std::string_view rule;
    std::string_view told = {};  // what admission found, told before the refusal
  };
  using P = refactor::testing::SmallProject;
  const std::vector<Case> cases{
      {"a listed sheet that is a folder",
       [](P& p) {
         replace_with_folder(p.folder / "a.SchDoc");
         return p.folder / "a.SchDoc";
       },
       "Referenced source is not a file"},
      {"a listed sheet that is a FIFO",
       [](P& p) {
         fs::remove(p.folder / "a.SchDoc");
         EXPECT_EQ(::mkfifo((p.folder / "a.SchDoc").c_str(), 0600), 0);
         return p.folder / "a.SchDoc";
       },
       "Referenced source is not a file"},
      {"a listed sheet that links to a device",
       [](P& p) {
         fs::remove(p.folder / "a.SchDoc");
         fs::create_symlink("/dev/zero", p.folder / "a.SchDoc");
         return p.folder / "a.SchDoc";
       },
       "Aliased authored source paths are not qualified for staging"},
      {"a document path naming a folder",
       [](P& p) {
         p.write_documents({"sub"});
         return p.folder / "sub";
       },
       "Declared dependency is not a file"},
      // A path the project reads as naming no file at all, which the refactor still refuses as
      // the folder it leads to: the section is told first, so that the user learns which one.
      {"a document path naming the project's own folder",
       [](P& p) {
         p.write_documents({"."});
         return p.folder;
       },
       "Declared dependency is not a file", "Warning: project document names no file: Document3, in Board.PrjPcb\n"},
      {"a sheet outside the project folder",
       [](P& p) {
         fs::create_directories(p.root / "outside");
         fs::copy_file(p.folder / "a.SchDoc", p.root / "outside" / "c.SchDoc");
         p.write_documents({"..\\outside\\c.SchDoc"});
         return p.root / "outside" / "c.SchDoc";
       },
       "First-stage native refactor requires project-local sources"},
      {"a project file of no bytes",
       [](P& p) {
         write_test_file(p.project, "");
         return p.project;
       },
       "Project has no loaded schematic sources"},
      // A wire and its label with no pin on it: a net the compile cannot cover, which refuses the
      // project whose compile it is. (Both sheets carry a document identity, so that the net is
      // all the compile misses.)
      {"a net that reaches no pin",
       [](P& p) {
         write_net_without_pins(p);
         return p.project;
       },
       kNetWithoutPins},
      {"a harness definition that is locked",
       [](P& p) {
         write_test_file(p.folder / "a.Harness", "Locked;Bundle=1\r\n");
         return p.folder / "a.Harness";
       },
       "Locked Harness definitions are not qualified for refactoring"},
  };
  for (const Case& c : cases) {
    P p;
    write_test_file(p.root / "map.csv", refactor::testing::field_map_csv_text({}));
    const fs::path named = c.damage(p);
    const auto before = refactor::system::testing::tree_bytes(p.folder);
    const auto run = run_program_process(
        {"refactor", p.project.native(), "--field-map", (p.root / "map.csv").native(), "-o", (p.root / "out").native()});
    EXPECT_EQ(run.status, 1) << c.what;
    EXPECT_EQ(run.err, std::string(kBoardProgress) + std::string(c.told) + "Schematic refactor failed: " +
                           named.string() + ": " + std::string(c.rule) + "\n")
        << c.what;
    EXPECT_EQ(run.out, "") << c.what;
    EXPECT_FALSE(fs::exists(p.root / "out")) << c.what;
    EXPECT_EQ(refactor::system::testing::tree_bytes(p.folder), before) << c.what;
  }
}

// What admission found in a sheet is told before a refusal that may follow from it, as it is
// before a plan that succeeds.
TEST(RefactorRefusedSources, ASheetReadInPartIsToldBeforeTheRefusal) {
  refactor::testing::SmallProject p;
  write_test_file(p.root / "map.csv", refactor::testing::field_map_csv_text({}));
  write_net_without_pins(p);
  const fs::path sheet = p.folder / "sub" / "b.SchDoc";
  write_test_file(sheet, sch::schdoc::testing::with_damaged_file_header(sheet, [](std::string& stream) {
                    sch::schdoc::testing::replace_header_weight(stream, "100");
                  }));
  const auto run = run_program_process(
      {"refactor", p.project.native(), "--field-map", (p.root / "map.csv").native(), "-o", (p.root / "out").native()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, std::string(kBoardProgress) + "Warning: " + sheet.string() +
                         " was read in part: FileHeader stream: Weight=100 but 2 object records follow\n"
                         "Schematic refactor failed: " + p.project.string() + ": " + std::string(kNetWithoutPins) +
                         " (what the sources lost: design source was read in part: FileHeader stream: Weight=100 but 2 "
                         "object records follow, in sub/b.SchDoc)\n");
  EXPECT_FALSE(fs::exists(p.root / "out"));
}

// The System road: a board project the PrjMbd names but that is not there, or that its path
// leads out of the system's folder to, and a child's sheet the child's admission refuses.
TEST(RefactorRefusedSources, ASystemsRefusalNamesTheMemberOrTheChildsSource) {
  struct Case {
    const char* what;
    std::function<fs::path(const refactor::system::testing::CleanSystem&)> damage;
    std::string_view rule;
    // What is told before the refusal: the System's findings (its preparation's, the boards' losses
    // aside), then what admission found in the boards' sheets; "{root}" and "{base}" stand for the
    // system's folder and the one the test writes it in.
    std::string told = {};
  };
  // The clean System lists a BOM document that it does not write.
  static constexpr std::string_view kMissingBomMember =
      "Warning: System.PrjMbd: member_missing_on_disk, 1 warning: Document5 is not an existing file: "
      "System/Parts.BomDoc\n";
  using S = refactor::system::testing::CleanSystem;
  const std::vector<Case> cases{
      {"a board project that is missing",
       [](const S& s) {
         fs::remove(s.root / "Boards" / "Power.PrjPcb");
         return s.root / "Boards" / "Power.PrjPcb";
       },
       "Declared board project unavailable",
       "Board project left out of the system: {root}/Boards/Power.PrjPcb: No such file or directory (os error 2)\n"
       "Warning: System.PrjMbd: member_missing_on_disk, 2 warnings, the first: Document2 is not an existing file: "
       "Boards/Power.PrjPcb\nError: Boards/Power.PrjPcb: child_compile_failed, 1 error: child project "
       "Boards/Power.PrjPcb did not compile (compile)\n"},
      {"a board project path that leaves the system folder",
       [](const S& s) {
         std::string text = platform::read_file(s.prjmbd).value();
         const std::string declared = "DocumentPath=Boards\\Power.PrjPcb";
         text.replace(text.find(declared), declared.size(), "DocumentPath=..\\..\\Boards\\Power.PrjPcb");
         write_test_file(s.prjmbd, text);
         return (s.root / ".." / ".." / "Boards" / "Power.PrjPcb").lexically_normal();
       },
       "Declared board project unavailable",
       "Board project left out of the system: {base}/Boards/Power.PrjPcb: No such file or directory (os error 2)\n"
       "Warning: System.PrjMbd: member_missing_on_disk, 2 warnings, the first: Document2 is not an existing file: "
       "../../Boards/Power.PrjPcb\nWarning: System.MbsDoc: module_source_stale, 2 warnings, the first: "
       "sourceProject is not a member; resolved by project_name_stem to Document2: ..\\Boards\\Power.PrjPcb\n"
       "Error: ../../Boards/Power.PrjPcb: child_compile_failed, 1 error: child project ../../Boards/Power.PrjPcb did "
       "not compile (compile)\n"},
      {"a child's sheet that is a folder",
       [](const S& s) {
         replace_with_folder(s.root / "Boards" / "Shared.SchDoc");
         return s.root / "Boards" / "Shared.SchDoc";
       },
       "Referenced source is not a file", std::string(kMissingBomMember)},
      {"a child's document path naming the child's own folder",
       [](const S& s) {
         const fs::path power = s.root / "Boards" / "Power.PrjPcb";
         write_test_file(power, platform::read_file(power).value() + "\r\n[Document3]\r\nDocumentPath=.\r\n");
         return s.root / "Boards";
       },
       "Declared dependency is not a file",
       std::string(kMissingBomMember) + "Warning: project document names no file: Document3, in Power.PrjPcb\n"},
  };
  for (const Case& c : cases) {
    norvex::testing::ScopedTempDir dir;
    const fs::path base = fs::canonical(dir.path());
    const auto system = refactor::system::testing::write_clean_system(base / "a" / "src");
    write_test_file(base / "map.csv", refactor::testing::field_map_csv_text({}));
    const fs::path named = c.damage(system);
    const auto before = refactor::system::testing::tree_bytes(base / "a");
    const auto run = run_program_process(
        {"refactor", system.prjmbd.native(), "--field-map", (base / "map.csv").native(), "-o", (base / "out").native()});
    EXPECT_EQ(run.status, 1) << c.what;
    std::string told = c.told;
    for (const auto& [key, value] : {std::pair{std::string("{root}"), system.root.string()},
                                     std::pair{std::string("{base}"), base.string()}}) {
      for (std::size_t at = told.find(key); at != std::string::npos; at = told.find(key)) told.replace(at, key.size(), value);
    }
    EXPECT_EQ(run.err, std::string(kSystemProgress) + told + "Schematic refactor failed: " +
                           named.string() + ": " + std::string(c.rule) + "\n")
        << c.what;
    EXPECT_FALSE(fs::exists(base / "out")) << c.what;
    EXPECT_EQ(refactor::system::testing::tree_bytes(base / "a"), before) << c.what;
  }
}

}  // namespace
}  // namespace norvex::cli
