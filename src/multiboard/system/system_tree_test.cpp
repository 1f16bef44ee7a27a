// A multi-board project on disk as a person lays it out: the system design in its own folder,
// the real board project copied in, a second board written by the project writers and named
// in other letter case, a member after a hole in the numbering and a side document beside the
// project folder.

#include <gtest/gtest.h>

#include <filesystem>

#include "core/testing_corpus.hpp"
#include "core/testing_temp_dir.hpp"
#include "design/internal/project/prjpcb.hpp"
#include "design/internal/project/project_test_support.hpp"
#include "multiboard/mbsdoc/mbsdoc_document.hpp"
#include "multiboard/mbsdoc/system_document_test_support.hpp"
#include "multiboard/prjmbd/prjmbd_project.hpp"
#include "multiboard/system/accessors.hpp"

namespace norvex::multiboard {
namespace {

namespace fs = std::filesystem;

// Parses the text and joins the canonical lines of the result, so the test's file has the form the
// project code produces, not the literal's. The input may use plain \n; each output line,
// including the last, ends with \r\n.
std::string written_project(std::string_view text) {
  const design::internal::project::PrjPcbProject project = design::internal::project::parse_test_project(text);
  std::string out;
  for (const std::string& line : design::internal::project::project_canonical_lines(project.preamble_lines, project.sections)) {
    out += line;
    out += "\r\n";
  }
  return out;
}

TEST(SystemTree, OpensAProjectWithTheRealBoard) {
  const norvex::testing::ScopedTempDir dir;
  // The temporary folder may be reached through a symbolic link. Resolving it first lets the paths
  // built from it below equal the resolved paths that the project reports.
  const fs::path root = fs::canonical(dir.path());
  const fs::path project = root / "Proj";
  fs::create_directories(project / "Main");
  fs::copy(norvex::testing::corpus_project_folder(), project / "Main", fs::copy_options::recursive);
  norvex::testing::write_test_file(project / "System" / "System.MbsDoc",
                                   mbsdoc::testing::system_archive(mbsdoc::testing::three_module_system(), true));
  norvex::testing::write_test_file(project / "Power" / "Power.PrjPcb",
                                   written_project("[Design]\nVersion=1.0\nHierarchyMode=0\n\n[Document1]\n"
                                                   "DocumentPath=Power.SchDoc\n"));
  norvex::testing::write_test_file(root / "Shared" / "Notes.BomDoc", "notes");
  // Each member sets up one case: Document3 differs from the folder and file on disk only in
  // letter case, Document4 leaves the project folder, Document5 is absent, and Document6 comes
  // after that hole and names a file that is not created.
  norvex::testing::write_test_file(
      project / "System.PrjMbd",
      "\xEF\xBB\xBF[Design]\r\nVersion=1.0\r\n\r\n[Document1]\r\nDocumentPath=System\\System.MbsDoc\r\n"
      "[Document2]\r\nDocumentPath=Main\\LimeSDR-Mini_2v4.PrjPcb\r\n"
      "[Document3]\r\nDocumentPath=power\\POWER.PrjPcb\r\nProjectName=Power\r\n"
      "[Document4]\r\nDocumentPath=..\\Shared\\Notes.BomDoc\r\n"
      "[Document6]\r\nDocumentPath=Extra\\Extra.PrjPcb\r\n");

  const auto opened = prjmbd::open_prjmbd(project / "System.PrjMbd");
  // Stops the test here with the error text, since everything below dereferences the result.
  ASSERT_TRUE(opened) << opened.error().display();
  std::vector<std::tuple<std::string, prjmbd::PrjMbdMemberKind, prjmbd::MemberPresence, bool>> members;
  for (const auto& m : opened->members) members.emplace_back(m.section, m.kind, m.presence, m.visible);
  using K = prjmbd::PrjMbdMemberKind;
  using P = prjmbd::MemberPresence;
  // Presence and visibility are separate: the member outside the folder and the one in other
  // letter case are both present and visible, and only the one after the gap is not visible.
  EXPECT_EQ(members, (decltype(members){{"Document1", K::system_design, P::present, true},
                                        {"Document2", K::board_project, P::present, true},
                                        {"Document3", K::board_project, P::present, true},
                                        {"Document4", K::bom, P::present, true},
                                        {"Document6", K::board_project, P::missing, false}}));
  std::vector<std::string> lines;
  for (const auto& d : opened->diagnostics) lines.push_back(d.line());
  // The whole list is compared, so the order counts too: the numbering comes first, then the path
  // findings, and the missing file last. The member paths appear with forward slashes although the
  // file has backslashes.
  EXPECT_EQ(lines,
            (std::vector<std::string>{
                "member_index_gap: Document5 missing from the member numbering; Norvex stops enumerating at the first gap",
                "member_not_norvex_visible: Document6 is not enumerated by Norvex (after_gap)",
                "member_path_case_mismatch: Document3 was found only by ignoring case: power/POWER.PrjPcb is " +
                    (project / "Power" / "Power.PrjPcb").string(),
                "member_path_outside_project: Document4 path climbs above the PrjMbd folder: ../Shared/Notes.BomDoc",
                "member_missing_on_disk: Document6 is not an existing file: Extra/Extra.PrjPcb"}));
  const auto boards = prjmbd::board_project_members(*opened);
  // Three members are board projects, but Document6 is left out. It is both missing and not
  // visible, so this does not show which of the two excludes it. The size is asserted because the
  // lines below index the list.
  ASSERT_EQ(boards.size(), 2u);
  EXPECT_EQ(boards[0]->resolved_path, (project / "Main" / "LimeSDR-Mini_2v4.PrjPcb").string());
  EXPECT_EQ(boards[1]->project_name, "Power");
  // Compares pointers, so the lookup must return the very same member and not an equal one. It is
  // tried with an absolute path and with one relative to the project, both in a letter case found
  // neither on disk nor in the PrjMbd.
  EXPECT_EQ(prjmbd::find_member_by_path(*opened, (project / "power" / "power.prjpcb").string()), boards[1]);
  EXPECT_EQ(prjmbd::find_member_by_path(*opened, "main/limesdr-mini_2v4.prjpcb"), boards[0]);

  const auto systems = system::system_design_members(opened->members);
  ASSERT_EQ(systems.size(), 1u);
  // The path may be dereferenced because the member was found present above. Opening it shows that
  // the member list leads to a readable system document.
  const auto document = mbsdoc::open_mbsdoc(*systems[0]->resolved_path);
  ASSERT_TRUE(document) << document.error().display();
  EXPECT_EQ(document->graph.modules.size(), 3u);
}

}  // namespace
}  // namespace norvex::multiboard
