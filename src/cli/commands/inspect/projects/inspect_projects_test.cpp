/*
 * Runs the program as a separate process and compares its exit status, standard output and
 * standard error, mostly as exact text. The first test covers how arguments are answered; the
 * others write small projects into a temporary folder, or use the corpus project, and check the
 * listing of `inspect projects`. Because whole tables and warnings are compared, a change to a
 * column, a message or the order of lines shows up here. Listings go to standard output and
 * warnings and failures to standard error, and the tests hold the two apart.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/program_runner_test_support.hpp"
#include "core/testing_corpus.hpp"
#include "core/testing_temp_dir.hpp"

namespace norvex::cli {
namespace {

namespace fs = std::filesystem;
using norvex::testing::run_program_process;

// Repeats the command's own one-line usage text, so both have to change together.
constexpr const char* kProjectsUsage = "Usage: norvex-skelder inspect projects [PROJECT.PrjMbd|PROJECT.PrjPcb]\n";

TEST(InspectCommand, AnswersItsArgumentsWithUsageAndStatus) {
  struct Case {
    std::vector<std::string> args;
    int status;
    bool usage_on_stdout;
    std::string err;  // exact, or "<usage>" for the ten-line text
  };
  // Wrong arguments to `projects` are answered with its single usage line; an unknown action and
  // wrong arguments to `system-nets` get the ten-line text. "Projects" is among the unknown ones
  // because actions are compared with their case. The `--json --help` case shows that help wins
  // even where a file name is expected.
  const std::vector<Case> cases = {
      {{"inspect"}, 0, true, ""},
      {{"inspect", "-h"}, 0, true, ""},
      {{"inspect", "projects", "--help"}, 0, true, ""},
      {{"inspect", "system-nets", "--json", "--help"}, 0, true, ""},
      {{"inspect", "Projects"}, 2, false, "<usage>"},
      {{"inspect", "unknown"}, 2, false, "<usage>"},
      {{"inspect", "projects", "a.PrjPcb", "b.PrjPcb"}, 2, false, kProjectsUsage},
      {{"inspect", "projects", "-x"}, 2, false, kProjectsUsage},
      {{"inspect", "projects", ""}, 2, false, kProjectsUsage},
      {{"inspect", "system-nets", "Board.PrjPcb"}, 2, false, "<usage>"},
      {{"inspect", "system-nets", "--json", "a.json", "--json", "b.json"}, 2, false, "<usage>"},
      {{"inspect", "system-nets", "--template"}, 2, false, "<usage>"},
      {{"inspect", "system-nets", "--template", "-t.csv"}, 2, false, "<usage>"},
      {{"inspect", "system-nets", "--other"}, 2, false, "<usage>"},
      {{"inspect", "system-nets", "S.PrjMbd", "T.PrjMbd"}, 2, false, "<usage>"},
  };
  // The head runs into the third line and the tail is the whole tenth, so the lines between them
  // are checked by their number alone.
  const std::string usage_head = "Usage: norvex-skelder inspect <COMMAND> [PROJECT]\n\nprojects ";
  const std::string usage_tail = "Known rows remain available with partial coverage; review warnings still apply.\n";
  for (const Case& c : cases) {
    const std::string shown = c.args.size() > 1 ? c.args[1] + " ..." : "alone";
    // TERM names a terminal that can show colour, yet the rows expected below hold no escape
    // codes: the command decides on colour by whether standard output is a terminal, and here it
    // is captured.
    auto r = run_program_process(c.args, {.set_env = {{"TERM", "xterm"}}});
    EXPECT_EQ(r.status, c.status) << shown;
    if (c.usage_on_stdout) {
      EXPECT_TRUE(r.out.starts_with(usage_head)) << shown;
      // On standard output the command rows follow the usage text, so the tail is expected before
      // them and not at the very end.
      EXPECT_TRUE(r.out.ends_with(
          usage_tail + "\nCommands:\n"
                       "  system-nets [PROJECT.PrjMbd] [--template FILE.csv|FILE.json] [--json FILE.json]  Inspect "
                       "system net names and board connections\n"
                       "  projects [PROJECT.PrjMbd|PROJECT.PrjPcb]  List board project paths and availability "
                       "without compilation\n"))
          << shown << r.out;
      EXPECT_EQ(r.err, "") << shown;
    } else if (c.err == "<usage>") {
      EXPECT_TRUE(r.err.starts_with(usage_head) && r.err.ends_with(usage_tail)) << shown << r.err;
      // Exactly ten line ends also proves that the command rows are left out when the usage is
      // printed as an error.
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 10) << shown;
      EXPECT_EQ(r.out, "") << shown;
    } else {
      EXPECT_EQ(r.err, c.err) << shown;
      EXPECT_EQ(r.out, "") << shown;
    }
  }
}

// One system document and three boards. The tests choose which of these files exist, and so which
// rows come out as available.
constexpr const char* kSystemMembers =
    "[Design]\r\nVersion=1.0\r\n\r\n[Document1]\r\nDocumentPath=System\\System.MbsDoc\r\n"
    "[Document2]\r\nDocumentPath=Power\\Power.PrjPcb\r\n[Document3]\r\nDocumentPath=IO\\IO.PrjPcb\r\n"
    "[Document4]\r\nDocumentPath=Sensor\\SENSOR.PRJPCB\r\n";

// Four members give three rows, since the system document is not a board project. Power exists, IO
// is never written and Sensor is found by ignoring case, so two of three are available and the
// status is 1.
TEST(InspectProjects, ListsEveryVisibleBoardMemberWithItsAvailability) {
  norvex::testing::ScopedTempDir dir;
  norvex::testing::write_test_file(dir.path() / "System.PrjMbd", kSystemMembers);
  norvex::testing::write_test_file(dir.path() / "Power" / "Power.PrjPcb", "[Design]\r\n");
  norvex::testing::write_test_file(dir.path() / "Sensor" / "Sensor.PrjPcb", "[Design]\r\n");  // differs in case only
  const std::string project = (dir.path() / "System.PrjMbd").string();
  auto r = run_program_process({"inspect", "projects", project});
  // A missing board makes the status 1 although the whole table is still printed.
  EXPECT_EQ(r.status, 1);
  // What the reader found is told on standard error, as every command built on it tells it.
  EXPECT_EQ(r.err, "Warning: System.PrjMbd: member_missing_on_disk, 2 warnings, the first: Document1 is not an "
                   "existing file: System/System.MbsDoc\nWarning: System.PrjMbd: member_path_case_mismatch, 1 "
                   "warning: Document4 was found only by ignoring case: Sensor/SENSOR.PRJPCB is " +
                       (dir.path() / "Sensor" / "Sensor.PrjPcb").string() + "\n");
  // The Project column keeps the backslashes and the case stored in the project file, and the
  // board name follows that spelling too: SENSOR, not Sensor. The widest path has 20 characters,
  // so its rule is 22 dashes; in this source the doubled backslashes make the rows look one
  // character wider than the rules.
  EXPECT_EQ(r.out, "Board projects: " + project +
                       "\n"
                       "+--------+----------------------+-----------+\n"
                       "| Board  | Project              | Status    |\n"
                       "+--------+----------------------+-----------+\n"
                       "| Power  | Power\\Power.PrjPcb   | available |\n"
                       "| IO     | IO\\IO.PrjPcb         | missing   |\n"
                       "| SENSOR | Sensor\\SENSOR.PRJPCB | available |\n"
                       "+--------+----------------------+-----------+\n"
                       "3 board projects; 2 available; 1 unavailable\n");
}

// A member whose path names no document at all (it climbs out of the system folder and stops, or
// is empty) cannot be told from a board project whose path was lost: it is listed, unresolved,
// with what the reader found, where it used to be left out of the count. A board whose path
// leaves the system folder is listed as found, and said to be outside.
TEST(InspectProjects, ListsAMemberThatNamesNoDocumentWithWhy) {
  norvex::testing::ScopedTempDir dir;
  // Document3 climbs out and stops at "..", Document4 is empty and Document6 is a board outside
  // the folder. Document5 is the counterexample: Notes.OutJob has an extension, so it names a
  // document of another kind and gets no row.
  norvex::testing::write_test_file(
      dir.path() / "System.PrjMbd",
      "[Design]\r\nVersion=1.0\r\n\r\n[Document1]\r\nDocumentPath=System\\System.MbsDoc\r\n[Document2]\r\n"
      "DocumentPath=Power\\Power.PrjPcb\r\n[Document3]\r\nDocumentPath=..\\..\\..\r\n[Document4]\r\nDocumentPath=\r\n"
      "[Document5]\r\nDocumentPath=Notes.OutJob\r\n[Document6]\r\nDocumentPath=..\\Far\\Far.PrjPcb\r\n");
  norvex::testing::write_test_file(dir.path() / "Power" / "Power.PrjPcb", "[Design]\r\n");
  const std::string project = (dir.path() / "System.PrjMbd").string();
  auto r = run_program_process({"inspect", "projects", project});
  EXPECT_EQ(r.status, 1);
  // The 4 missing members are Document1, 3, 5 and 6, so a member without a row is still counted in
  // the warnings. The empty path of Document4 is reported under its own code and not as a missing
  // file.
  EXPECT_EQ(r.err, "Warning: System.PrjMbd: member_missing_on_disk, 4 warnings, the first: Document1 is not an "
                   "existing file: System/System.MbsDoc\nWarning: System.PrjMbd: member_path_empty, 1 warning: "
                   "Document4 has an empty DocumentPath\n");
  // Both unresolved rows have an empty Board cell, because their paths give no file name to take
  // it from. Below the table comes one note for each of Document3, 4 and 6, in member order, with
  // several findings joined by "; ". Four rows less one available leaves 3 unavailable.
  EXPECT_EQ(r.out, "Board projects: " + project +
                       "\n"
                       "+-------+--------------------+------------+\n"
                       "| Board | Project            | Status     |\n"
                       "+-------+--------------------+------------+\n"
                       "| Power | Power\\Power.PrjPcb | available  |\n"
                       "|       | ..\\..\\..           | unresolved |\n"
                       "|       |                    | unresolved |\n"
                       "| Far   | ..\\Far\\Far.PrjPcb  | missing    |\n"
                       "+-------+--------------------+------------+\n"
                       "Document3 path climbs above the PrjMbd folder: ../../..; Document3 is not an existing file: "
                       "../../..; Document3 has an unclassified member kind: ../../..\n"
                       "Document4 has an empty DocumentPath\n"
                       "Document6 path climbs above the PrjMbd folder: ../Far/Far.PrjPcb; Document6 is not an existing "
                       "file: ../Far/Far.PrjPcb\n"
                       "4 board projects; 1 available; 3 unavailable\n");
}

TEST(InspectProjects, ConfirmsABoardProjectAndRefusesWhatItCannotList) {
  norvex::testing::ScopedTempDir dir;
  // The extension is in capitals to show that a board project is recognised whatever its case.
  norvex::testing::write_test_file(dir.path() / "Board.PRJPCB", "[Design]\r\n");
  // A folder with a board project's extension passes the check of the name and must then fail the
  // check for a regular file.
  fs::create_directories(dir.path() / "Folder.PrjPcb");
  norvex::testing::write_test_file(dir.path() / "notes.txt", "x");
  // A name that is nothing but the extension is refused in the same way as notes.txt, although the
  // file exists.
  norvex::testing::write_test_file(dir.path() / ".PrjPcb", "x");
  norvex::testing::write_test_file(dir.path() / "Only.PrjMbd",
                           "[Design]\r\nVersion=1.0\r\n\r\n[Document1]\r\nDocumentPath=System\\System.MbsDoc\r\n");
  const std::string board = (dir.path() / "Board.PRJPCB").string();
  auto listed = run_program_process({"inspect", "projects", board});
  EXPECT_EQ(listed.status, 0);
  // The temporary path differs from run to run, so the table is built from its length. The header
  // word "Project" has 7 letters: a path of 30 characters needs 30 dashes in the rule and 23
  // spaces after the word. The Board column stays 5 wide, as the name and its header are equally
  // long.
  EXPECT_EQ(listed.out, "Board projects: " + board +
                            "\n+-------+-" + std::string(board.size(), '-') +
                            "-+-----------+\n| Board | Project" + std::string(board.size() - 7, ' ') +
                            " | Status    |\n+-------+-" + std::string(board.size(), '-') + "-+-----------+\n| Board | " +
                            board + " | available |\n+-------+-" + std::string(board.size(), '-') +
                            "-+-----------+\n1 board projects; 1 available; 0 unavailable\n");

  struct Case {
    fs::path project;
    std::string message;
    // Left empty where the failure comes before a system project is read, so that no warning can
    // precede it.
    std::string told = {};  // what the reader found, told before the failure
  };
  const fs::path folder = dir.path() / "Folder.PrjPcb";
  const fs::path absent = dir.path() / "Absent.PrjPcb";
  // The folder and the absent file share one message, and the two unsuitable names share another.
  // Only.PrjMbd is read successfully and fails later for want of boards, which is why its warning
  // comes first and its message starts with the path.
  for (const Case& c : std::vector<Case>{
           {folder, "Board project not found: " + folder.string()},
           {absent, "Board project not found: " + absent.string()},
           {dir.path() / "notes.txt", "Project inspection requires a .PrjMbd or .PrjPcb"},
           {dir.path() / ".PrjPcb", "Project inspection requires a .PrjMbd or .PrjPcb"},
           {dir.path() / "Only.PrjMbd", (dir.path() / "Only.PrjMbd").string() + ": Project has no visible board-project members",
            "Warning: Only.PrjMbd: member_missing_on_disk, 1 warning: Document1 is not an existing file: "
            "System/System.MbsDoc\n"},
       }) {
    auto r = run_program_process({"inspect", "projects", c.project.string()});
    EXPECT_EQ(r.status, 1) << c.project;
    EXPECT_EQ(r.err, c.told + "Inspection failed: " + c.message + "\n");
    // Nothing reaches standard output when the listing fails, not even the heading.
    EXPECT_EQ(r.out, "");
  }
}

TEST(InspectProjects, ASearchThatFindsNothingFails) {
  norvex::testing::ScopedTempDir dir;
  // The search starts from the working directory, so the child process is started in a fresh empty
  // folder and given no path.
  auto r = run_program_process({"inspect", "projects"}, {.working_directory = dir.path()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "Inspection failed: No .PrjPcb or .PrjMbd found in the current directory or its immediate child "
            "directories; pass a project explicitly\n");
  EXPECT_EQ(r.out, "");
}

// Lists the same project twice, first by its path and then by searching from its folder; both must
// end in the same one-board summary.
TEST(RealProjectInspect, ListsTheRealBoardProjectGivenOrFound) {
  const fs::path project = norvex::testing::corpus_project_folder() / norvex::testing::kCorpusProjectFile;
  auto given = run_program_process({"inspect", "projects", project.string()});
  EXPECT_EQ(given.status, 0) << given.err;
  EXPECT_TRUE(given.out.starts_with("Board projects: " + project.string() + "\n")) << given.out;
  // Single spaces around each cell mean that the name and the path are the widest texts in their
  // columns.
  EXPECT_NE(given.out.find("| LimeSDR-Mini_2v4 | " + project.string() + " | available |\n"), std::string::npos);
  EXPECT_TRUE(given.out.ends_with("1 board projects; 1 available; 0 unavailable\n"));

  auto found = run_program_process({"inspect", "projects"}, {.working_directory = norvex::testing::corpus_project_folder()});
  EXPECT_EQ(found.status, 0);
  // The announcement is relative to the working directory, while the heading checked below shows
  // the absolute path.
  EXPECT_EQ(found.err, "Auto-detected project: LimeSDR-Mini_2v4.PrjPcb\n");
  // The folder is made canonical because the search builds its result from the process's current
  // directory, which may be spelled differently from the corpus path when links are involved.
  const fs::path absolute = fs::canonical(norvex::testing::corpus_project_folder()) / norvex::testing::kCorpusProjectFile;
  EXPECT_TRUE(found.out.starts_with("Board projects: " + absolute.string() + "\n")) << found.out;
  EXPECT_TRUE(found.out.ends_with("1 board projects; 1 available; 0 unavailable\n"));
}

}  // namespace
}  // namespace norvex::cli
