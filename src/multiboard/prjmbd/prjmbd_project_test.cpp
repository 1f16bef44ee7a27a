/*
 * Runs whole project texts through the reader and compares the members and diagnostics that come
 * out. Most tests use a MemoryFileProbe holding a pretended folder /p, so the disk results depend
 * on the files each test adds. The diagnostics are compared as full lists, which fixes their order
 * and also proves that nothing else was reported. The last test writes real files, because opening
 * a project and comparing managed project GUIDs both read the disk.
 */
#include "multiboard/prjmbd/prjmbd_project.hpp"

#include <gtest/gtest.h>

#include "core/testing_temp_dir.hpp"

namespace norvex::multiboard::prjmbd {
namespace {

using Line = std::pair<std::string, std::string>;

// Reduces each diagnostic to its code name and message. Severity, subject and detail are not part
// of the pair, so tests that care about them check them separately.
std::vector<Line> lines_of(const PrjMbdProject& project) {
  std::vector<Line> lines;
  for (const auto& d : project.diagnostics) lines.emplace_back(diagnostic_code_name(d.code), d.message);
  return lines;
}

// The folder is already absolute, so resolved paths come out as /p/... and do not depend on the
// directory the test runs in.
PrjMbdProject parse_in_memory(std::string_view text, const MemoryFileProbe& probe) {
  return parse_prjmbd(text, std::string("/p"), std::string("System.PrjMbd"), probe);
}

TEST(PrjMbdProjectReading, TwoPresentMembersAndNoDiagnostics) {
  MemoryFileProbe probe;
  probe.add_file("/p/System.MbsDoc");
  probe.add_file("/p/Board/Board.PrjPcb");
  const PrjMbdProject project = parse_in_memory(
      "[Design]\nVersion=1.0\n[Document1]\nDocumentPath=System.MbsDoc\n[Document2]\nDocumentPath=Board\\Board.PrjPcb\n"
      "ProjectName=Main\n",
      probe);
  EXPECT_TRUE(project.diagnostics.empty());
  EXPECT_EQ(project.design, (IniPairs{{"Version", "1.0"}}));
  ASSERT_EQ(project.members.size(), 2u);
  const PrjMbdMember& board = project.members[1];
  EXPECT_EQ(board.kind, PrjMbdMemberKind::board_project);
  EXPECT_EQ(board.normalized_path, "Board/Board.PrjPcb");
  EXPECT_EQ(board.resolved_path, "/p/Board/Board.PrjPcb");
  EXPECT_EQ(board.resolution, MemberResolution::exact);
  EXPECT_EQ(board.presence, MemberPresence::present);
  EXPECT_EQ(board.project_name, "Main");
  // The index is the number in the section name, and the line is that of the header: [Document2]
  // is the fifth line of the text.
  EXPECT_EQ(board.index, 2u);
  EXPECT_EQ(board.line, 5u);
  EXPECT_TRUE(board.visible);
  EXPECT_EQ(project.members[0].kind, PrjMbdMemberKind::system_design);
}

TEST(PrjMbdProjectReading, NumberingDiagnosticsComeInTheirOrder) {
  MemoryFileProbe probe;
  probe.add_file("/p/S.MbsDoc");
  const PrjMbdProject project = parse_in_memory(
      "[Document1]\nDocumentPath=S.MbsDoc\n[Document2]\nDocumentPath=S.MbsDoc\n[Document4]\nDocumentPath=x.PrjPcb\n"
      "[Document99999999999]\nDocumentPath=y\n[Document01]\nDocumentPath=S.MbsDoc\n",
      probe);
  // The groups follow the steps of the reading: gaps, then out-of-range sections, then hidden
  // candidates in member order, then the checks of each member, then those of the whole project.
  // The member checks take visible members first, so Document2 is reported before Document01
  // although Document01 precedes it in member order.
  const std::vector<Line> expected = {
      {"member_index_gap", "Document3 missing from the member numbering; Norvex stops enumerating at the first gap"},
      {"member_not_norvex_visible", "Document99999999999 is not enumerated by Norvex (index_out_of_range)"},
      {"member_not_norvex_visible", "Document01 is not enumerated by Norvex (leading_zero)"},
      {"member_not_norvex_visible", "Document4 is not enumerated by Norvex (after_gap)"},
      {"member_path_duplicate", "Document2 repeats the path of Document1: S.MbsDoc"},
      {"member_path_duplicate", "Document01 repeats the path of Document1: S.MbsDoc"},
      {"member_missing_on_disk", "Document4 is not an existing file: x.PrjPcb"},
      {"system_design_multiple", "additional system_design member 'S.MbsDoc'; Document1 is used"},
  };
  EXPECT_EQ(lines_of(project), expected);
  const MultiboardDiagnostic& gap = project.diagnostics[0];
  EXPECT_EQ(gap.document, "System.PrjMbd");
  EXPECT_EQ(gap.subject, "Document3");
  EXPECT_EQ(gap.detail, "Document3");
  EXPECT_EQ(gap.severity, MultiboardDiagnosticSeverity::warning);
  EXPECT_EQ(project.diagnostics[3].detail, "after_gap");
  // Three members name the system design, but Document01 is hidden, so Document2 is the only
  // additional one.
  EXPECT_EQ(project.diagnostics.back().subject, "Document2");
  EXPECT_EQ(project.diagnostics.back().severity, MultiboardDiagnosticSeverity::error);
  // Member order: Document01 has number 1 and a later header line.
  std::vector<std::string> sections;
  for (const auto& m : project.members) sections.push_back(m.section);
  EXPECT_EQ(sections, (std::vector<std::string>{"Document1", "Document01", "Document2", "Document4"}));
}

TEST(PrjMbdProjectReading, PathDiagnosticsOfEachMember) {
  MemoryFileProbe probe;
  probe.add_file("/p/S.MbsDoc");
  probe.add_file("/p/Sub/Board.PrjPcb");
  // Two files that differ only in case, neither spelled as Document3 writes it, so there is no
  // exact match to prefer and the member stays unresolved.
  probe.add_file("/p/Twin/a.PrjPcb");
  probe.add_file("/p/Twin/A.PrjPcb");
  const PrjMbdProject project = parse_in_memory(
      "[Document1]\nDocumentPath=S.MbsDoc\n[Document2]\nDocumentPath=Sub\\board.prjpcb\n"
      "[Document3]\nDocumentPath=Twin\\A.prjpcb\n[Document4]\nDocumentPath=C:\\Boards\\X.PrjPcb\n"
      "[Document5]\nDocumentPath=C:Boards\\X.PrjPcb\n[Document6]\nDocumentPath=..\\Shared\\X.PrjPcb\n"
      "[Document7]\nDocumentPath= \n[Document8]\nDocumentPath=notes.txt\n[Document9]\nDocumentPath=\\\\srv\\s\\y.PrjPcb\n",
      probe);
  // The sections are numbered 1 to 9 without a hole, so nothing about numbering appears. One
  // member can give several lines: Document6 both climbs out of the folder and is missing.
  const std::vector<Line> expected = {
      {"member_path_case_mismatch", "Document2 was found only by ignoring case: Sub/board.prjpcb is /p/Sub/Board.PrjPcb"},
      {"member_path_case_ambiguous",
       "Document3 matches several files that differ only in case and is not resolved: Twin/A.prjpcb"},
      {"member_path_absolute", "Document4 path is drive_absolute and is used as written: C:\\Boards\\X.PrjPcb"},
      {"member_missing_on_disk", "Document4 is a Windows path and cannot exist on this host: C:\\Boards\\X.PrjPcb"},
      {"member_path_absolute",
       "Document5 path is drive_absolute and is not resolved (Norvex expands it natively; rule unknown): "
       "C:Boards\\X.PrjPcb"},
      {"member_path_outside_project", "Document6 path climbs above the PrjMbd folder: ../Shared/X.PrjPcb"},
      {"member_missing_on_disk", "Document6 is not an existing file: ../Shared/X.PrjPcb"},
      {"member_path_empty", "Document7 has an empty DocumentPath"},
      {"member_missing_on_disk", "Document8 is not an existing file: notes.txt"},
      {"member_kind_unknown", "Document8 has an unclassified member kind: notes.txt"},
      {"member_path_absolute", "Document9 path is unc and is used as written: \\\\srv\\s\\y.PrjPcb"},
      {"member_missing_on_disk", "Document9 is a Windows path and cannot exist on this host: \\\\srv\\s\\y.PrjPcb"},
  };
  EXPECT_EQ(lines_of(project), expected);
  EXPECT_EQ(project.diagnostics[2].severity, MultiboardDiagnosticSeverity::info);
  // C:Boards\X.PrjPcb has no slash after the drive, so it is not looked for, and the list above
  // has no missing-file line for Document5.
  EXPECT_EQ(project.members[4].resolution, MemberResolution::skipped);
  // Document7 has an empty path and the kind other, yet it gets just the empty-path line and no
  // second one about its kind.
  EXPECT_EQ(project.members[6].kind, PrjMbdMemberKind::other);
}

TEST(PrjMbdProjectReading, TextDecodingIniIssuesAndTheFatalStop) {
  MemoryFileProbe probe;
  // No byte order mark and a byte above 0x7F: Windows-1252.
  const PrjMbdProject latin = parse_in_memory("[Document1]\nDocumentPath=Caf\xE9.MbsDoc\nbroken\n", probe);
  ASSERT_GE(latin.diagnostics.size(), 3u);
  EXPECT_EQ(latin.diagnostics[0].code, MultiboardCode::decode_fallback);
  EXPECT_EQ(latin.diagnostics[0].detail, "cp1252");
  EXPECT_EQ(latin.diagnostics[1].message, "malformed line at line 3: broken");
  EXPECT_EQ(latin.diagnostics[1].subject, "Document1");
  EXPECT_EQ(latin.diagnostics[1].detail, "line 3");
  // The single byte E9 is é in Windows-1252 and becomes the two UTF-8 bytes C3 A9 in the member's
  // path.
  EXPECT_EQ(latin.members[0].document_path, "Caf\xC3\xA9.MbsDoc");

  const PrjMbdProject stopped = parse_in_memory("\xEF\xBB\xBFx\n[Document1]\nDocumentPath=a.MbsDoc\n[\t]\n", probe);
  EXPECT_EQ(lines_of(stopped), (std::vector<Line>{{"ini_malformed_line", "malformed line at line 1: x"},
                                                  {"ini_malformed_line", "empty section name at line 4: [\t]"}}));
  EXPECT_EQ(stopped.diagnostics[1].severity, MultiboardDiagnosticSeverity::fatal);
  // Document1 was read before the stop but is dropped, and the list above does not complain about
  // a missing system design either.
  EXPECT_TRUE(stopped.members.empty());

  const PrjMbdProject none = parse_in_memory("[Document1]\nDocumentPath=b.PrjPcb\n", probe);
  // The missing system design is a check on the whole project, so it comes after the lines about
  // Document1.
  EXPECT_EQ(none.diagnostics.back().message, "project has no Norvex-visible .MbsDoc system design member");
  EXPECT_EQ(none.diagnostics.back().severity, MultiboardDiagnosticSeverity::error);
}

TEST(PrjMbdProjectReading, LookupsByPathAndBoardMembers) {
  MemoryFileProbe probe;
  probe.add_file("/p/Sub/Board.PrjPcb");
  const PrjMbdProject project = parse_in_memory(
      "[Document1]\nDocumentPath=sub\\BOARD.prjpcb\n[Document3]\nDocumentPath=Sub\\Board.PrjPcb\n"
      "[Document2]\nDocumentPath=S.MbsDoc\n[Document4]\nDocumentPath=\n",
      probe);
  // Document1 and Document3 declare one path in two cases: the earlier member keeps it.
  const PrjMbdMember* by_relative = find_member_by_path(project, "  .\\Sub\\x\\..\\board.PRJPCB ");
  ASSERT_NE(by_relative, nullptr);
  EXPECT_EQ(by_relative->section, "Document1");
  // A path from the root is not the relative path Sub/Board.PrjPcb, and no member was resolved to
  // that place, since the file lies under /p.
  EXPECT_EQ(find_member_by_path(project, "/Sub/Board.PrjPcb"), nullptr);
  // No member declares this absolute path. It is found through the resolved path
  // /p/Sub/Board.PrjPcb, which Document1 and Document3 share and the earlier one keeps.
  const PrjMbdMember* by_disk = find_member_by_path(project, "/p/SUB/board.prjpcb");
  ASSERT_NE(by_disk, nullptr);
  EXPECT_EQ(by_disk->section, "Document1");
  // Document4 declares an empty path, but an empty lookup must not return it.
  EXPECT_EQ(find_member_by_path(project, ""), nullptr);
  const auto boards = board_project_members(project);
  ASSERT_EQ(boards.size(), 2u);
  EXPECT_EQ(boards[0]->section, "Document1");
  EXPECT_EQ(boards[1]->section, "Document3");
}

TEST(PrjMbdProjectReading, VisibleMemberKeepsADeclaredPathAgainstAHiddenOne) {
  MemoryFileProbe probe;
  // Document01 and Document1 both have number 1, and Document01 has the earlier header, so it is
  // the first member. It is hidden, though, so the path it shares with Document2 goes to
  // Document2.
  const PrjMbdProject project = parse_in_memory(
      "[Document01]\nDocumentPath=B.PrjPcb\n[Document1]\nDocumentPath=S.MbsDoc\n[Document2]\nDocumentPath=b.prjpcb\n",
      probe);
  const PrjMbdMember* found = find_member_by_path(project, "B.PrjPcb");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->section, "Document2");
  EXPECT_EQ(board_project_members(project).size(), 1u);
}

TEST(PrjMbdProjectReading, QuotesForMessages) {
  EXPECT_EQ(quote_for_message("a\\b.PrjPcb"), "'a\\\\b.PrjPcb'");
  EXPECT_EQ(quote_for_message("it's"), "\"it's\"");
  // With both kinds of quote in the text, apostrophes are used outside and the inner apostrophe is
  // escaped, while the double quotes stay as they are.
  EXPECT_EQ(quote_for_message("it's \"x\""), "'it\\'s \"x\"'");
  // The bytes C2 85 are the one character U+0085, a control outside ASCII, so it is written as a
  // single escape and not as two.
  EXPECT_EQ(quote_for_message("a\tb\x01\xC2\x85"), "'a\\tb\\u{1}\\u{85}'");
}

TEST(PrjMbdProjectReading, OpensAFileAndChecksManagedProjects) {
  const norvex::testing::ScopedTempDir dir;
  const auto& root = dir.path();
  // The system design has to exist, or its missing-file line would join the expected list.
  norvex::testing::write_test_file(root / "S.MbsDoc", "");
  // Lines ended by CR alone: the child is read as its own compile reads it.
  norvex::testing::write_test_file(root / "A" / "A.PrjPcb", "[Design]\rManagedProjectGUID=abc-def\r");
  // B carries the right project GUID but no VaultGUID, while its member names v1. The vault is
  // compared first, so that is the reason given.
  norvex::testing::write_test_file(root / "B" / "B.PrjPcb", "[Design]\nManagedProjectGUID=abc-def\n");
  // An empty section name stops the child from being parsed, which is reported as unreadable
  // although the file exists.
  norvex::testing::write_test_file(root / "C" / "C.PrjPcb", "[ ]\n");
  norvex::testing::write_test_file(
      root / "System.PrjMbd",
      "[Document1]\nDocumentPath=S.MbsDoc\n[Document2]\nDocumentPath=A\\A.PrjPcb\nManagedProjectGUID=ABC-DEF\n"
      "[Document3]\nDocumentPath=B\\B.PrjPcb\nManagedProjectGUID=abc-def\nVaultGUID=v1\n"
      "[Document4]\nDocumentPath=C\\C.PrjPcb\nManagedProjectGUID=x\n");
  const auto project = open_prjmbd(root / "System.PrjMbd");
  ASSERT_TRUE(project) << project.error().display();
  const std::string tail = "; Norvex would check the project out of its vault instead, which this reader does not do";
  // Document2 is absent from the list: its child matches because ABC-DEF and abc-def are compared
  // without case.
  EXPECT_EQ(lines_of(*project),
            (std::vector<Line>{
                {"member_managed_guid_mismatch", "Document3 child project does not carry ManagedProjectGUID abc-def "
                                                 "(vault_guid)" + tail},
                {"member_managed_guid_mismatch", "Document4 child project does not carry ManagedProjectGUID x "
                                                 "(unreadable)" + tail}}));
  // The document name is the file name alone, without its folder.
  EXPECT_EQ(project->diagnostics[0].document, "System.PrjMbd");
  EXPECT_EQ(project->members[1].resolved_path, (root / "A" / "A.PrjPcb").native());

  // A file that cannot be read is an error of the call itself, unlike faults in the content, which
  // become diagnostics of a returned project.
  EXPECT_FALSE(open_prjmbd(root / "none.PrjMbd"));
  const auto empty = open_prjmbd("");
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().display(), "cannot make an empty path absolute");
}

}  // namespace
}  // namespace norvex::multiboard::prjmbd
