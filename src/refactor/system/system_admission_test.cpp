/*
 * Exercises admission, its recheck and the recording of source bytes on a small System written to
 * a temporary folder. Each test builds its own fixture, runs admission on the PrjMbd and then
 * compares the result or the exact refusal message. The recheck assertions edit the fixture after
 * admission, so the order of writes and removals within a test decides which message is expected.
 */
#include "refactor/system/system_admission.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "core/testing_temp_dir.hpp"
#include "refactor/system/system_refactor_test_support.hpp"

namespace norvex::refactor::system {
namespace {

namespace fs = std::filesystem;

// Replaces the whole file. The temporary stream closes at the end of the statement, so the bytes
// are on disk before the next line runs, and binary mode keeps line endings as written.
void write(const fs::path& path, std::string_view bytes) { std::ofstream(path, std::ios::binary) << bytes; }

TEST(SystemAdmission, AdmitsTheCleanSystemWithEveryFileOnce) {
  norvex::testing::ScopedTempDir dir;
  const auto system = testing::write_clean_system(dir.path() / "src");
  const auto admitted = admit_system_project(system.prjmbd);
  ASSERT_TRUE(admitted) << admitted.error().message();
  EXPECT_EQ(admitted->staging_root, system.root);
  EXPECT_EQ(admitted->child_projects.size(), 2u);
  // The sheet both boards list is one source.
  EXPECT_EQ(admitted->sources.count(system.root / "Boards" / "Shared.SchDoc"), 1u);
  EXPECT_TRUE(admitted->sources.contains(system.root / "Harness" / "Loom.txt"));
  EXPECT_TRUE(admitted->sources.contains(system.root / "System" / "System.MbsDoc"));
  EXPECT_EQ(admitted->members.at("Document3"), system.root / "Boards" / "Sensor.PrjPcb");
  EXPECT_TRUE(admitted->unprocessed_dependencies.contains(system.root / "System" / "Parts.BomDoc"));
  EXPECT_TRUE(admitted->unprocessed_dependencies.contains(system.root / "System.PrjMbdStructure"));

  // The absent BomDoc appearing, or any admitted byte changing, fails the recheck.
  write(system.root / "System" / "Parts.BomDoc", "bom\n");
  auto recheck = check_system_unchanged_since_preflight(*admitted);
  ASSERT_FALSE(recheck);
  EXPECT_EQ(recheck.error().message(), kSystemUnprocessedChanged);
  // The BomDoc goes away again before Loom.txt changes, so the second recheck has a single
  // difference to report and must answer with the changed-source message.
  fs::remove(system.root / "System" / "Parts.BomDoc");
  write(system.root / "Harness" / "Loom.txt", "changed\n");
  recheck = check_system_unchanged_since_preflight(*admitted);
  ASSERT_FALSE(recheck);
  EXPECT_EQ(recheck.error().message(), kSystemSourceChanged);
}

TEST(SystemAdmission, RefusesWhatCannotBeStaged) {
  struct Case {
    const char* name;
    std::string extra_members;
    std::string message;  // "" for admitted; {root} stands for the canonical fixture folder
  } cases[] = {
      {"an absolute member", "[Document6]\r\nDocumentPath=/tmp/Abs.BomDoc\r\n", std::string(kAbsoluteMember)},
      {"a nested PrjMbd", "[Document6]\r\nDocumentPath=Other\\Nested.PrjMbd\r\n", std::string(kNestedProject)},
      {"a missing board project", "[Document6]\r\nDocumentPath=Gone\\.\\Gone.PrjPcb\r\n",
       "Referenced System member missing: {root}/Gone/Gone.PrjPcb"},
      {"a member reached through a link", "[Document6]\r\nDocumentPath=Linked\\Power.PrjPcb\r\n", std::string(kAliasedMember)},
      {"a member spelt in another case", "[Document6]\r\nDocumentPath=boards\\power.PrjPcb\r\n", std::string(kAliasedMember)},
      {"a member after a gap in the numbering", "[Document9]\r\nDocumentPath=/tmp/Ignored.PrjMbd\r\n", ""},
  };
  for (const Case& c : cases) {
    norvex::testing::ScopedTempDir dir;
    const auto system = testing::write_clean_system(dir.path() / "src", {.extra_members = c.extra_members});
    // The link exists in every case, including the admitted one, so its mere presence is no reason
    // to refuse. Linked/Power.PrjPcb reaches a real board through it, which makes the refusal
    // about the alias and not about a missing file.
    fs::create_directory_symlink(system.root / "Boards", system.root / "Linked");
    const auto admitted = admit_system_project(system.prjmbd);
    // Document9 names an absolute path to a PrjMbd, which would be refused twice over if it were
    // counted, so admission here proves that reading stopped at the gap.
    if (c.message.empty()) {
      EXPECT_TRUE(admitted) << c.name << ": " << admitted.error().message();
      continue;
    }
    ASSERT_FALSE(admitted) << c.name;
    std::string expected = c.message;
    // The placeholder is six characters long. With a root of /t/src the expected text ends in
    // /t/src/Gone/Gone.PrjPcb, although the member was written Gone\.\Gone.PrjPcb: the message
    // carries the normalized path.
    if (const auto at = expected.find("{root}"); at != std::string::npos) expected.replace(at, 6, system.root.string());
    EXPECT_EQ(admitted.error().message(), expected) << c.name;
  }
}

TEST(SystemAdmission, RefusesAProjectThatIsNoSystem) {
  norvex::testing::ScopedTempDir dir;
  const auto system = testing::write_clean_system(dir.path() / "src");
  // The extension is compared without case.
  fs::rename(system.prjmbd, system.root / "Upper.PRJMBD");
  EXPECT_TRUE(admit_system_project(system.root / "Upper.PRJMBD"));

  auto board = admit_system_project(system.root / "Boards" / "Power.PrjPcb");
  ASSERT_FALSE(board);
  EXPECT_EQ(board.error().message(), kRequiresPrjMbd);

  // Its one member is a board that exists, so the refusal comes from the lack of a system
  // schematic.
  write(system.root / "Boards.PrjMbd", "[Design]\r\nVersion=1.0\r\n\r\n[Document1]\r\nDocumentPath=Boards\\Power.PrjPcb\r\n");
  auto without_document = admit_system_project(system.root / "Boards.PrjMbd");
  ASSERT_FALSE(without_document);
  EXPECT_EQ(without_document.error().message(), kNoSystemOrChildren);
}

// Repeating a path with equal bytes succeeds without adding an entry. The conflicting third call
// must leave the first bytes in place, which the last two lines check.
TEST(SystemAdmission, RecordsAPathOnceAndRefusesOtherBytesForIt) {
  AdmittedFiles sources;
  EXPECT_TRUE(record_source_bytes(sources, "/s/a.SchDoc", "one"));
  EXPECT_TRUE(record_source_bytes(sources, "/s/a.SchDoc", "one"));
  const auto conflict = record_source_bytes(sources, "/s/a.SchDoc", "two");
  ASSERT_FALSE(conflict);
  EXPECT_EQ(conflict.error().message(), kConflictingBytes);
  EXPECT_EQ(sources.size(), 1u);
  EXPECT_EQ(sources.begin()->second, "one");
}

}  // namespace
}  // namespace norvex::refactor::system
