/*
 * Pins the text and kind that normalize_member_path gives for many spellings of a Windows path,
 * then checks file names, member kinds and Windows forms. Everything here is text work, so no
 * files are set up.
 */
#include "multiboard/prjmbd/member_path.hpp"

#include <gtest/gtest.h>

namespace norvex::multiboard::prjmbd {
namespace {

TEST(PrjMbdMemberPath, NormalizedFormsAndKinds) {
  struct Case {
    std::string_view in;
    std::string_view out;
    MemberPathKind kind;
  };
  // Pairs worth keeping together: "C:\..\x" loses its ".." at the root while "a\..\..\x" keeps
  // one, and "C:\" keeps its separator while "\\srv" gains none.
  const Case cases[] = {
      {"\\\\srv\\share\\dir\\..\\x.PrjPcb", "//srv/share/x.PrjPcb", MemberPathKind::unc},
      {"//?/UNC/srv/share/x", "//?/UNC/srv/share/x", MemberPathKind::unc},
      {"\\\\srv", "//srv", MemberPathKind::unc},
      {"C:\\Work\\..\\x.PrjPcb", "C:/x.PrjPcb", MemberPathKind::drive_absolute},
      {"C:\\..\\x", "C:/x", MemberPathKind::drive_absolute},
      {"C:\\", "C:/", MemberPathKind::drive_absolute},
      {"C:dir\\x", "C:dir/x", MemberPathKind::drive_absolute},
      {"\\x\\..\\y", "/y", MemberPathKind::rooted},
      {".\\a\\..\\b\\.\\c.PrjPcb", "b/c.PrjPcb", MemberPathKind::relative},
      {"a\\..\\..\\x", "../x", MemberPathKind::relative},
      {"..\\Other\\X.PrjPcb", "../Other/X.PrjPcb", MemberPathKind::relative},
      {"./Sub//Board.PrjPcb", "Sub/Board.PrjPcb", MemberPathKind::relative},
      {" \tSub\\Board.PrjPcb\x1F ", "Sub/Board.PrjPcb", MemberPathKind::relative},
      {".\\.", "", MemberPathKind::relative},
      {" \t ", "", MemberPathKind::empty},
  };
  // Text and kind are both compared because ".\." and a blank text give the same empty text and
  // differ only in kind.
  for (const Case& c : cases) {
    const NormalizedMemberPath got = normalize_member_path(c.in);
    EXPECT_EQ(got.text, c.out) << c.in;
    EXPECT_EQ(got.kind, c.kind) << c.in;
  }
}

TEST(PrjMbdMemberPath, FileNamesKindsAndNativeForms) {
  EXPECT_EQ(member_file_name("a/b/"), "b");
  EXPECT_EQ(member_file_name("a/."), "a");
  // The parent step is returned as a name and does not take back "a".
  EXPECT_EQ(member_file_name("a/.."), "..");
  EXPECT_EQ(member_file_name("C:/x.PrjPcb"), "x.PrjPcb");
  EXPECT_EQ(member_kind_of_path("Board.PRJPCB"), PrjMbdMemberKind::board_project);
  // Only the last dot counts: ".tar" before it is ignored here, and in the next case ".bak" hides
  // the project extension.
  EXPECT_EQ(member_kind_of_path("x.tar.prjpcb"), PrjMbdMemberKind::board_project);
  EXPECT_EQ(member_kind_of_path("Board.PrjPcb.bak"), PrjMbdMemberKind::other);
  // A name made of nothing but a leading dot and the extension's letters has no extension.
  EXPECT_EQ(member_kind_of_path("Sub/.PrjPcb"), PrjMbdMemberKind::other);
  EXPECT_EQ(member_kind_of_path("S/System.MbsDoc"), PrjMbdMemberKind::system_design);
  EXPECT_EQ(member_kind_of_path("lib.PcbLib"), PrjMbdMemberKind::library);
  EXPECT_EQ(member_kind_of_path("a.MbaDoc"), PrjMbdMemberKind::assembly);
  EXPECT_EQ(absolute_path_as_written(MemberPathKind::drive_absolute, "C:/Work/x.PrjPcb"), "C:\\Work\\x.PrjPcb");
  EXPECT_EQ(absolute_path_as_written(MemberPathKind::unc, "//srv/share/x"), "\\\\srv\\share\\x");
  // A drive without a separator after its colon is not fully absolute, so there is no form to use
  // as written.
  EXPECT_EQ(absolute_path_as_written(MemberPathKind::drive_absolute, "C:dir/x"), std::nullopt);
  EXPECT_EQ(absolute_path_as_written(MemberPathKind::drive_absolute, "C:"), std::nullopt);
  EXPECT_EQ(absolute_path_as_written(MemberPathKind::rooted, "/x"), std::nullopt);
}

}  // namespace
}  // namespace norvex::multiboard::prjmbd
