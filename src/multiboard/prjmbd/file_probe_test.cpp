/*
 * Checks how a member's path is matched to a file, with probes held in memory for hosts that do or
 * do not tell case apart and a temporary directory for the real file system. The tests fill a
 * probe, resolve member texts against a project folder and compare the resolution and often the
 * reported path. The Windows test first sends its text through normalize_member_path, while the
 * others hand over relative text directly. Listing counts show whether folders were walked and how
 * often.
 */
#include "multiboard/prjmbd/file_probe.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/testing_temp_dir.hpp"

namespace norvex::multiboard::prjmbd {
namespace {

TEST(PrjMbdFileProbe, CaseWalkOnAHostThatTellsCaseApart) {
  MemoryFileProbe probe;
  probe.add_file("/p/sub/Board.PrjPcb");
  probe.add_file("/p/Twin/a.PrjPcb");
  probe.add_file("/p/Twin/A.PRJPCB");
  probe.add_directory("/p/dir/board.prjpcb");
  const std::optional<std::string> folder = "/p";
  const auto resolve = [&](std::string_view member) {
    return resolve_member_on_disk(MemberPathKind::relative, member, folder, probe);
  };
  // Folder and file name both differ in case from what is stored, so each has to be found by the
  // walk. The path comes back in the stored spelling, not the requested one.
  const MemberOnDisk found = resolve("Sub/board.prjpcb");
  EXPECT_EQ(found.resolution, MemberResolution::case_insensitive);
  EXPECT_EQ(found.path, "/p/sub/Board.PrjPcb");
  EXPECT_EQ(resolve("sub/Board.PrjPcb").resolution, MemberResolution::exact);
  // Two stored names differ from the request only by case and neither equals it, so no choice is
  // made and the path keeps the member's own spelling.
  const MemberOnDisk twins = resolve("Twin/a.prjpcb");
  EXPECT_EQ(twins.resolution, MemberResolution::ambiguous);
  EXPECT_EQ(twins.path, "/p/Twin/a.prjpcb");
  // A folder of the member's name is no file, and no case variant is one either; nor is a path
  // that climbs to a folder and names nothing in it.
  EXPECT_EQ(resolve("dir/board.prjpcb").resolution, MemberResolution::missing);
  for (const std::string_view folder_only : {"../..", "sub/..", "."}) {
    EXPECT_EQ(resolve(folder_only).resolution, MemberResolution::missing) << folder_only;
  }
  const MemberOnDisk absent = resolve("none/x.PrjPcb");
  EXPECT_EQ(absent.resolution, MemberResolution::missing);
  EXPECT_EQ(absent.path, "/p/none/x.PrjPcb");
  // Presence folds the resolutions together: a unique case variant counts as present, an ambiguous
  // one as missing, and a skipped lookup says nothing either way.
  EXPECT_EQ(presence_of(MemberResolution::case_insensitive), MemberPresence::present);
  EXPECT_EQ(presence_of(MemberResolution::ambiguous), MemberPresence::missing);
  EXPECT_EQ(presence_of(MemberResolution::skipped), MemberPresence::undetermined);
}

TEST(PrjMbdFileProbe, WindowsPathsAndUnknownFolders) {
  MemoryFileProbe probe;
  probe.add_file("/x.PrjPcb");
  const std::optional<std::string> folder = "/p";
  const auto resolve = [&](std::string_view text, const std::optional<std::string>& where, const FileProbe& p) {
    const NormalizedMemberPath n = normalize_member_path(text);
    return resolve_member_on_disk(n.kind, n.text, where, p);
  };
  // These paths name their own drive or server, so the project folder is not joined to them: the
  // result is missing, with no path.
  for (const std::string_view windows : {"C:\\Work\\x.PrjPcb", "\\\\srv\\share\\x.PrjPcb"}) {
    const MemberOnDisk r = resolve(windows, folder, probe);
    EXPECT_EQ(r.resolution, MemberResolution::missing) << windows;
    EXPECT_FALSE(r.path) << windows;
  }
  // The first depends on a drive's current folder and the second on the current drive, so neither
  // is looked up. The second normalizes to "/x.PrjPcb", which the probe does hold, and is still
  // skipped.
  for (const std::string_view unused : {"C:dir\\x.PrjPcb", "\\x.PrjPcb"}) {
    EXPECT_EQ(resolve(unused, folder, probe).resolution, MemberResolution::skipped) << unused;
  }
  EXPECT_EQ(resolve("x.PrjPcb", std::nullopt, probe).resolution, MemberResolution::skipped);
  // One level up from the project folder.
  EXPECT_EQ(resolve("..\\x.PrjPcb", folder, probe).path, "/x.PrjPcb");
  // Above a root the surplus ".." is dropped, while a relative base keeps it: "p" cancels one of
  // the two and the other stays in front.
  EXPECT_EQ(join_platform_path("/p/q", "../../../x"), "/x");
  EXPECT_EQ(join_platform_path("p", "../../x"), "../x");

  // A host that ignores case matches any case itself and is not walked.
  MemoryFileProbe insensitive(true);
  insensitive.add_file("/p/Sub/board.prjpcb");
  EXPECT_EQ(resolve("Sub/board.prjpcb", folder, insensitive).resolution, MemberResolution::exact);
  // The memory probe matches names exactly even with this flag, so a missing result here, together
  // with zero listings below, shows that no walk took place.
  const MemberOnDisk missing = resolve("Sub/Board.PrjPcb", folder, insensitive);
  EXPECT_EQ(missing.resolution, MemberResolution::missing);
  EXPECT_EQ(missing.path, "/p/Sub/Board.PrjPcb");
  EXPECT_EQ(insensitive.listings(), 0u);
}

TEST(PrjMbdFileProbe, ListingsAreMadeOncePerFolder) {
  MemoryFileProbe probe;
  for (const char* name : {"/p/A.PrjPcb", "/p/B.PrjPcb", "/p/C.PrjPcb"}) probe.add_file(name);
  const ListingCacheProbe cached(probe);
  for (const char* member : {"a.prjpcb", "b.prjpcb", "c.prjpcb"}) {
    EXPECT_EQ(resolve_member_on_disk(MemberPathKind::relative, member, std::string("/p"), cached).resolution,
              MemberResolution::case_insensitive);
  }
  // The count is read from the inner probe: three lookups in "/p" reached it as a single listing.
  EXPECT_EQ(probe.listings(), 1u);
}

TEST(PrjMbdFileProbe, RealFileSystem) {
  const norvex::testing::ScopedTempDir dir;
  const std::filesystem::path root = dir.path();
  norvex::testing::write_test_file(root / "Sub" / "Board.PrjPcb", "x");
  std::filesystem::create_directory_symlink(root / "Sub", root / "Link");
  const RealFileProbe probe;
  EXPECT_EQ(probe.probe_kind((root / "Sub").native()), ProbedKind::directory);
  // The link is reported as what it points to, which lets the walk below pass through it.
  EXPECT_EQ(probe.probe_kind((root / "Link").native()), ProbedKind::directory);
  EXPECT_EQ(probe.probe_kind((root / "none").native()), ProbedKind::missing);
  // Listing something that is not a folder gives no names instead of failing.
  EXPECT_TRUE(probe.list_names((root / "Sub" / "Board.PrjPcb").native()).empty());
  EXPECT_EQ(probe.list_names((root / "Sub").native()), std::vector<std::string>{"Board.PrjPcb"});
  const MemberOnDisk found =
      resolve_member_on_disk(MemberPathKind::relative, "link/board.prjpcb", root.native(), probe);
  EXPECT_EQ(found.resolution, MemberResolution::case_insensitive);
  // The link keeps its own name in the result and is not replaced by its target "Sub".
  EXPECT_EQ(found.path, (root / "Link" / "Board.PrjPcb").native());
}

}  // namespace
}  // namespace norvex::multiboard::prjmbd
