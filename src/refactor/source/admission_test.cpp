/*
 * Tests admission from its path rules up to the recheck that follows it, on small projects written
 * to a temporary folder. The rules for paths and Harness texts are first tried on their own. Whole
 * projects are then admitted or refused through admit_project_sources, with tables of cases that
 * each build or alter a fresh SmallProject. The recheck test admits a project, changes one thing
 * on disk and compares the answer with the admitted record.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/testing_temp_dir.hpp"
#include "platform/files.hpp"
#include "refactor/source/admission_test_support.hpp"
#include "refactor/source/admitted_project.hpp"
#include "refactor/source/harness_lock.hpp"
#include "refactor/source/path_rules.hpp"
#include "refactor/source/preflight_recheck.hpp"

namespace norvex::refactor {
namespace {

namespace fs = std::filesystem;
using norvex::testing::write_test_file;
using testing::SmallProject;

// Folds both outcomes into one string, so that a project admitted by mistake fails the comparison
// with a readable "admitted". The located message is taken so that the file named is checked along
// with the rule's text.
std::string message_of(const std::expected<AdmittedProject, RefactorError>& admitted) {
  return admitted ? std::string("admitted") : admitted.error().located_message();
}

TEST(RefactorPathRules, RecordedSpellingsCompareByTheirRules) {
  EXPECT_TRUE(same_path_ignore_case("C:\\Work\\A\\b.txt", "c:/work/a/B.TXT"));
  // The verbatim prefix is dropped before comparing, and its UNC form stands for the two leading
  // backslashes of a share.
  EXPECT_TRUE(same_path_ignore_case("\\\\?\\C:\\Work\\a", "C:\\Work\\a"));
  EXPECT_TRUE(same_path_ignore_case("\\\\?\\UNC\\srv\\share\\a", "\\\\srv\\share\\a"));
  // The UNC marker itself must be in capitals, although the rest of the comparison ignores case.
  EXPECT_FALSE(same_path_ignore_case("\\\\?\\unc\\srv\\share\\a", "\\\\srv\\share\\a"));
  EXPECT_FALSE(same_host_path("/p/A.SchDoc", "/p/a.SchDoc"));  // two files on this host
  EXPECT_TRUE(same_host_path("/p/a.SchDoc", "/p/a.SchDoc"));

  EXPECT_EQ(normalize_path_lexically("/a/./b/../c"), fs::path("/a/c"));
  // A ".." at the root has nothing to remove and stays at the root.
  EXPECT_EQ(normalize_path_lexically("/../x"), fs::path("/x"));
  // A leading ".." of a relative path is dropped too, so the result does not tell that the path
  // climbed out of its start.
  EXPECT_EQ(normalize_path_lexically("../x"), fs::path("x"));

  EXPECT_EQ(project_local_relative_path("/w/a", "/w/a/sub/x.SchDoc").value(), fs::path("sub/x.SchDoc"));
  // "/w/ab" begins with the characters of "/w/a" but is another folder, so a plain prefix test
  // would wrongly take the file as local.
  EXPECT_EQ(project_local_relative_path("/w/a", "/w/ab/x.SchDoc").error().message(), kNotProjectLocal);
  EXPECT_EQ(project_local_relative_path("/w/a", "/w/x.SchDoc").error().message(), kNotProjectLocal);

  // Paths sort component by component: the separator before any other byte.
  const PathComponentLess less;
  // This pair tells the two orders apart: "-" (2D) is a smaller byte than "/" (2F), so a byte
  // comparison would put "a-b" first. By components, "a" ends before "a-b" does and comes first.
  EXPECT_TRUE(less("a/b", "a-b"));
  EXPECT_TRUE(less("a/z", "a0"));
  EXPECT_FALSE(less("a0", "a/z"));
}

TEST(RefactorPathRules, RecordedPathsCanonicalizeThroughLinksAndBackslashes) {
  norvex::testing::ScopedTempDir dir;
  // The temporary folder may itself lie behind a link; without this the expected paths could
  // differ from the canonical results.
  const fs::path root = fs::canonical(dir.path());
  write_test_file(root / "sub" / "f.txt", "x");
  fs::create_directory_symlink(root / "sub", root / "ln");
  // On this host a backslash is an ordinary character of a file name, so the file is found only if
  // the recorded separators are turned into slashes first.
  const std::string backslashed = (root / "sub").native() + "\\.\\f.txt";
  EXPECT_EQ(canonicalize_recorded_path(backslashed).value(), root / "sub" / "f.txt");
  EXPECT_EQ(canonicalize_recorded_path((root / "ln" / "f.txt").native()).value(), root / "sub" / "f.txt");
  // A file that is gone is an input/output error and not a refusal by a rule.
  EXPECT_FALSE(canonicalize_recorded_path((root / "gone.txt").native()).error().is_rejected());
}

TEST(RefactorHarnessLock, LockedLinesByTheirMarkAndEncoding) {
  EXPECT_TRUE(harness_text_has_locked_line("  LOCKED;Name=Value"));
  EXPECT_TRUE(harness_text_has_locked_line("a=b\r\nLocked;x=1\r\n"));
  // The blanks skipped before the mark include the ideographic space and the no-break space, not
  // just ASCII ones.
  EXPECT_TRUE(harness_text_has_locked_line("\u3000\u00A0locked;x=1"));
  // The mark with nothing after the semicolon locks nothing.
  EXPECT_FALSE(harness_text_has_locked_line("locked;"));
  // The mark must open its line: neither a longer word ending in it nor a word before it counts.
  EXPECT_FALSE(harness_text_has_locked_line("unlocked;a=b\nx locked;a=b\n"));

  // The lengths are given because the literals hold NUL bytes and would otherwise end at the first
  // one: two bytes of byte order mark, then ten UTF-16 units of two bytes for "locked;a=b".
  const std::string utf16 = std::string("\xFF\xFE", 2) + std::string("l\0o\0c\0k\0e\0d\0;\0a\0=\0b\0", 20) + "\x00";
  EXPECT_TRUE(harness_text_has_locked_line(decode_harness_text(utf16)));
  EXPECT_EQ(decode_harness_text("\xFF"), "\u00FF");  // a single byte is Windows-1252
  // The UTF-32 mark FF FE 00 00 begins with the UTF-16 mark FF FE, so the longer one has to be
  // tried first. The single byte left over after "A" is dropped.
  const std::string utf32 = std::string("\xFF\xFE\0\0", 4) + std::string("A\0\0\0", 4) + "\x01";
  EXPECT_EQ(decode_harness_text(utf32), "A");  // not UTF-16 with a NUL
  // With a UTF-8 mark the text is held to be UTF-8: the mark is removed, and the stray 80 becomes
  // U+FFFD instead of being read as Windows-1252.
  EXPECT_EQ(decode_harness_text("\xEF\xBB\xBF" "ok\x80"), "ok\uFFFD");
}

TEST(RefactorAdmission, AdmitsTheProjectWithItsDependenciesAndAbsences) {
  SmallProject p;
  write_test_file(p.folder / "lib.PcbLib", "local library");
  write_test_file(p.root / "lib" / "x.PcbLib", "shared library");
  // The file is spelt B.Harness and the entry b.Harness, which still match. Neither line locks it:
  // the first does not begin with the mark, and the second has nothing after it.
  write_test_file(p.folder / "sub" / "B.Harness", "unlocked;\r\nlocked;\r\n");
  // These become the sections Document3 to Document8. The empty path is Document8, which the
  // warning below names, and a.SchDoc is listed a second time as Document7 but gives one source.
  p.write_documents({"lib.PcbLib", "..\\lib\\x.PcbLib", "missing.PcbDoc", "sub\\b.Harness", "a.SchDoc", ""});
  write_test_file(p.folder / "Board.Annotation", "annotation");

  const auto admitted = admit_project_sources(p.project);
  ASSERT_TRUE(admitted.has_value()) << admitted.error().message();
  EXPECT_EQ(admitted->project_folder, p.folder);
  ASSERT_EQ(admitted->sources.size(), 2u);
  EXPECT_EQ(admitted->sources[0].identity, "a.SchDoc");
  EXPECT_EQ(admitted->sources[1].path, fs::path("sub/b.SchDoc"));
  std::vector<fs::path> local;
  for (const auto& [path, bytes] : admitted->local_files) local.push_back(path);
  // Capitals sort before small letters here. The Harness file is checked but not kept, so it does
  // not appear.
  EXPECT_EQ(local, (std::vector<fs::path>{"Board.Annotation", "Board.PrjPcb", "a.SchDoc", "lib.PcbLib", "sub/b.SchDoc"}));
  EXPECT_EQ(admitted->local_files.at("lib.PcbLib"), "local library");
  // A dependency outside the project folder has no relative path and is kept under its absolute
  // one.
  ASSERT_EQ(admitted->shared_dependencies.size(), 1u);
  EXPECT_EQ(admitted->shared_dependencies.begin()->first, p.root / "lib" / "x.PcbLib");
  EXPECT_EQ(admitted->unprocessed_dependencies, (AdmittedPaths{p.folder / "missing.PcbDoc"}));
  EXPECT_EQ(admitted->companions.at("Annotation"), fs::path("Board.Annotation"));
  EXPECT_EQ(admitted->absent_companions, (AdmittedPaths{"Board.PrjPcbStructure"}));
  // These names are derived from the sheets, whether the files exist or not; there is no a.Harness
  // on disk.
  EXPECT_EQ(admitted->expected_harness_files, (AdmittedPaths{"a.Harness", "sub/b.Harness"}));
  // A section that names no file is no refusal, and is told as every command tells it.
  EXPECT_EQ(admitted->unusable_documents,
            std::vector<std::string>{"project document names no file: Document8, in Board.PrjPcb"});

  // A lower-case extension is a board project too; a path to a sheet or to nothing is not.
  fs::rename(p.project, p.folder / "board.prjpcb");
  EXPECT_TRUE(admit_project_sources(p.folder / "board.prjpcb").has_value());
  EXPECT_EQ(message_of(admit_project_sources(p.folder / "a.SchDoc")),
            (p.folder / "a.SchDoc").string() + ": " + std::string(kNotOnePrjPcb));
  // A path to nothing already fails when it is made canonical, before a rule is asked, so the
  // error is not a refusal.
  EXPECT_FALSE(admit_project_sources(p.folder / "none.PrjPcb").error().is_rejected());
}

// Each tree a refusal of the path rules is built for, and the message it gets, after the file it
// names.
struct RefusalCase {
  const char* name;
  // Runs on a fresh fixture whose sheets and project file are already written; it may replace any
  // of them.
  std::function<void(SmallProject&)> build;
  std::string message;
};

TEST(RefactorAdmission, EveryPathRuleRefusesItsTree) {
  // The inner function captures copies, because it is kept in the table and runs after the
  // arguments given here are gone.
  const auto documents = [](std::vector<std::string> paths, std::string extra = "") {
    return [paths, extra](SmallProject& p) { p.write_documents(paths, extra); };
  };
  // A reference refused by its spelling alone is expected as it was recorded. One that was
  // resolved first is expected as a path below the fixture's root.
  const std::vector<RefusalCase> cases = {
      {"drive-rooted sheet", documents({"C:\\Work\\x.SchDoc"}), "C:\\Work\\x.SchDoc: " + std::string(kAbsoluteReference)},
      {"share sheet", documents({"\\\\server\\share\\x.SchDoc"}), "\\\\server\\share\\x.SchDoc: " + std::string(kAbsoluteReference)},
      {"sheet outside the folder",
       [](SmallProject& p) {
         // The file is really there, so the refusal is about where it lies and not about its
         // absence.
         write_test_file(p.root / "outside.SchDoc", "x");
         p.write_documents({"..\\outside.SchDoc"});
       },
       "{root}/outside.SchDoc: " + std::string(kNotProjectLocal)},
      {"rooted sheet inside the folder",
       [](SmallProject& p) { p.write_documents({(p.root / "proj" / "a.SchDoc").native()}); },
       "{root}/proj/a.SchDoc: " + std::string(kAbsoluteReference)},
      {"sheet through a folder link",
       [](SmallProject& p) {
         // The link stays within the project and is refused all the same, since it gives the sheet
         // in sub a second path.
         fs::create_directory_symlink(p.folder / "sub", p.folder / "linked");
         p.write_documents({"linked\\b.SchDoc"});
       },
       "{root}/proj/linked/b.SchDoc: " + std::string(kAliasedSource)},
      {"second name of a sheet (hard link)",
       [](SmallProject& p) {
         // Both names share one device and inode. The fixture lists a.SchDoc first, so the hard
         // link is the name that gets refused.
         fs::create_hard_link(p.folder / "a.SchDoc", p.folder / "hard.SchDoc");
         p.write_documents({"hard.SchDoc"});
       },
       "{root}/proj/hard.SchDoc: " + std::string(kAliasedSource)},
      {"sheet that is a folder",
       [](SmallProject& p) {
         fs::create_directory(p.folder / "d.SchDoc");
         p.write_documents({"d.SchDoc"});
       },
       "{root}/proj/d.SchDoc: " + std::string(kSourceNotFile)},
      {"sheet that is a FIFO",
       [](SmallProject& p) {
         // Opening a FIFO that has no writer blocks, so it must be refused by its type before it
         // is opened, or the test would hang. A failed ASSERT leaves this function only; the case
         // itself goes on.
         ASSERT_EQ(::mkfifo((p.folder / "pipe.SchDoc").c_str(), 0600), 0);
         p.write_documents({"pipe.SchDoc"});
       },
       "{root}/proj/pipe.SchDoc: " + std::string(kSourceNotFile)},
      {"device-sheet section, used by no sheet",
       [](SmallProject& p) {
         // The copy is an ordinary sheet, so the section's name alone must cause the refusal. A
         // hard link would not do here, as it would be an alias of a.SchDoc.
         fs::copy_file(p.folder / "a.SchDoc", p.folder / "dev.SchDoc");
         p.write_documents({}, "[DeviceSheet1]\r\nDocumentPath=dev.SchDoc\r\n");
       },
       "{root}/proj/dev.SchDoc: " + std::string(kDeviceSheet)},
      {"device-sheet symbol",
       [](SmallProject& p) {
         // Here the project file is unchanged, and the refusal must come from the symbol record
         // found inside the listed sheet.
         design::internal::assembly_parts::write_project_sheet(
             p.folder / "a.SchDoc",
             {"|RECORD=15|OwnerIndex=0|Location.X=100|Location.Y=500|XSize=100|YSize=80|SymbolType=Device Sheet|UniqueID=S1"});
       },
       "{root}/proj/a.SchDoc: " + std::string(kDeviceSheet)},
      {"custom Harness", documents({"other.Harness"}), "{root}/proj/other.Harness: " + std::string(kCustomHarness)},
      {"locked Harness",
       [](SmallProject& p) { write_test_file(p.folder / "sub" / "b.Harness", "x=1\r\n  LOCKED;Name=Value\r\n"); },
       "{root}/proj/sub/b.Harness: " + std::string(kLockedHarness)},
      {"Harness spelt in another case, locked",
       [](SmallProject& p) { write_test_file(p.folder / "A.HARNESS", "locked;a=b"); }, "{root}/proj/A.HARNESS: " + std::string(kLockedHarness)},
      // Absolute document paths are refused before a dependency is resolved at all.
      {"drive dependency", documents({"C:\\lib\\x.PcbLib"}), "C:\\lib\\x.PcbLib: " + std::string(kAbsoluteReference)},
      {"share dependency", documents({"\\\\srv\\share\\x.PcbLib"}), "\\\\srv\\share\\x.PcbLib: " + std::string(kAbsoluteReference)},
      {"rooted dependency", documents({"\\lib\\x.PcbLib"}), "\\lib\\x.PcbLib: " + std::string(kAbsoluteReference)},
      {"drive-relative dependency", documents({"C:x.PcbLib"}), "C:x.PcbLib: " + std::string(kNotRelocatable)},
      {"dependency below a folder link",
       [](SmallProject& p) {
         // No such file exists behind the link. A missing dependency is otherwise just recorded,
         // so this shows that the folders on the way are checked even then.
         fs::create_directory_symlink(p.folder / "sub", p.folder / "linked");
         p.write_documents({"linked\\missing.PcbLib"});
       },
       "{root}/proj/linked/missing.PcbLib: " + std::string(kAliasedDependency)},
      {"dependency that is a folder",
       [](SmallProject& p) {
         // Something that exists but is no regular file is refused, unlike a dependency that is
         // missing.
         fs::create_directory(p.folder / "dir.PcbLib");
         p.write_documents({"dir.PcbLib"});
       },
       "{root}/proj/dir.PcbLib: " + std::string(kDependencyNotFile)},
      {"dependency that is a FIFO",
       [](SmallProject& p) {
         ASSERT_EQ(::mkfifo((p.folder / "pipe.PcbLib").c_str(), 0600), 0);
         p.write_documents({"pipe.PcbLib"});
       },
       "{root}/proj/pipe.PcbLib: " + std::string(kDependencyNotFile)},
      {"companion that is a folder", [](SmallProject& p) { fs::create_directory(p.folder / "Board.Annotation"); },
       "{root}/proj/Board.Annotation: " + std::string(kSourceNotFile)},
      {"no sheet at all", [](SmallProject& p) {
         // The two sheets still lie on disk, but the project file no longer lists them: only
         // listed sheets count. The absent x.PcbDoc plays no part, as dependencies are looked at
         // after the sheets.
         design::internal::assembly_parts::write_project_file(p.project, "[Document1]\r\nDocumentPath=x.PcbDoc\r\n");
       },
       "{root}/proj/Board.PrjPcb: " + std::string(kNoSchematicSources)},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fixture for each case, as the builders leave links, folders and rewritten files
    // behind.
    SmallProject p;
    c.build(p);
    // "{root}" stands for the fixture's folder: each refusal names the file it refuses.
    std::string expected = c.message;
    // 6 is the length of "{root}"; messages that hold only the recorded spelling have no marker
    // and stay as they are.
    if (const auto at = expected.find("{root}"); at != std::string::npos) expected.replace(at, 6, p.root.string());
    EXPECT_EQ(message_of(admit_project_sources(p.project)), expected);
  }
}

TEST(RefactorAdmission, EveryReadIsBoundedByTheInputLimit) {
  SmallProject p;
  // The project file is read first, so a limit one byte below its size is already exceeded there.
  // The name stands within the message and no path comes before it, because this refusal carries
  // none.
  EXPECT_EQ(message_of(admit_project_sources(p.project, fs::file_size(p.project) - 1)),
            "Refactor source exceeds max_input_bytes: Board.PrjPcb");
  const auto largest_sheet = std::max(fs::file_size(p.folder / "a.SchDoc"), fs::file_size(p.folder / "sub" / "b.SchDoc"));
  // Ten bytes more than the larger sheet makes this library the one file that a limit just below
  // its size refuses. The project file, read earlier, must stay within that limit too.
  write_test_file(p.folder / "big.PcbLib", std::string(largest_sheet + 10, 'x'));
  p.write_documents({"big.PcbLib"});
  // The limit is inclusive: a file of exactly that size is read, and one byte less refuses it.
  EXPECT_TRUE(admit_project_sources(p.project, largest_sheet + 10).has_value());
  EXPECT_EQ(message_of(admit_project_sources(p.project, largest_sheet + 9)),
            "Refactor source exceeds max_input_bytes: big.PcbLib");
}

TEST(RefactorPathRules, DeclaredDependenciesMustBeRelativeAndRelocatable) {
  SmallProject p;
  // Asked directly, the rule answers all four spellings with the same refusal. In a whole
  // admission, three of them are stopped earlier as absolute references, and only "C:x.PcbLib"
  // gets this far.
  for (const char* reference : {"C:\\lib\\x.PcbLib", "C:x.PcbLib", "\\lib\\x.PcbLib", "\\\\srv\\share\\x.PcbLib"}) {
    SCOPED_TRACE(reference);
    EXPECT_EQ(qualify_declared_dependency(p.folder, reference).error().message(), kNotRelocatable);
  }
  write_test_file(p.root / "lib" / "x.PcbLib", "x");
  EXPECT_EQ(qualify_declared_dependency(p.folder, "..\\lib\\x.PcbLib").value(), p.root / "lib" / "x.PcbLib");
  // A target that does not exist still qualifies, so that the caller can record it as missing.
  EXPECT_EQ(qualify_declared_dependency(p.folder, "sub/none.PcbLib").value(), p.folder / "sub" / "none.PcbLib");
}

// Each change made after admission and what the recheck answers.
struct ChangeCase {
  const char* name;
  // Applied after the project was admitted and has passed one recheck.
  std::function<void(SmallProject&)> change;
  std::string message;  // "passes", a refusal, or "io" for an input/output error
};

TEST(RefactorPreflightRecheck, EachChangeSinceAdmissionIsSeen) {
  const std::vector<ChangeCase> cases = {
      {"rewritten with the same bytes",
       [](SmallProject& p) {
         // The file is written again but its bytes are equal, so the recheck must go by content
         // and not by the time of the last write.
         const std::string bytes = platform::read_file(p.folder / "a.SchDoc").value();
         write_test_file(p.folder / "a.SchDoc", bytes);
       },
       "passes"},
      {"a byte appended to the project file",
       [](SmallProject& p) { std::ofstream(p.project, std::ios::app) << "x"; },
       "Source changed since preflight: Board.PrjPcb"},
      {"a sheet deleted", [](SmallProject& p) { fs::remove(p.folder / "sub" / "b.SchDoc"); }, "io"},
      {"a sheet turned link to the same bytes",
       [](SmallProject& p) {
         // The link leads to equal bytes, so comparing contents would see nothing; the path itself
         // has to be checked again.
         fs::copy_file(p.folder / "a.SchDoc", p.root / "copy.SchDoc");
         fs::remove(p.folder / "a.SchDoc");
         fs::create_symlink(p.root / "copy.SchDoc", p.folder / "a.SchDoc");
       },
       std::string(kAliasedDependency)},
      {"the shared library edited", [](SmallProject& p) { write_test_file(p.root / "lib" / "x.PcbLib", "edited"); },
       "Shared dependency changed since preflight: "},
      {"the missing dependency created", [](SmallProject& p) { write_test_file(p.folder / "missing.PcbDoc", "x"); },
       std::string(kUnprocessedPresenceChanged)},
      {"the absent annotation created", [](SmallProject& p) { write_test_file(p.folder / "Board.Annotation", "x"); },
       std::string(kAuxiliaryChanged)},
      {"a Harness definition locked", [](SmallProject& p) { write_test_file(p.folder / "a.Harness", "locked;a=b"); },
       std::string(kLockedHarness)},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    SmallProject p;
    // The library must exist before admission, so that it is recorded as shared, while
    // missing.PcbDoc is recorded as unprocessed.
    write_test_file(p.root / "lib" / "x.PcbLib", "shared library");
    p.write_documents({"..\\lib\\x.PcbLib", "missing.PcbDoc"});
    const auto admitted = admit_project_sources(p.project);
    ASSERT_TRUE(admitted.has_value()) << admitted.error().message();
    // The untouched project must pass first, so that a failure below can come only from the
    // change.
    ASSERT_TRUE(check_sources_unchanged_since_preflight(*admitted).has_value());
    c.change(p);
    const auto checked = check_sources_unchanged_since_preflight(*admitted);
    if (c.message == "passes") {
      EXPECT_TRUE(checked.has_value()) << checked.error().message();
    } else if (c.message == "io") {
      ASSERT_FALSE(checked.has_value());
      EXPECT_FALSE(checked.error().is_rejected()) << checked.error().message();
    } else if (c.message.ends_with(": ")) {
      ASSERT_FALSE(checked.has_value());
      // A message ending in ": " is completed with the library's absolute path, which is known
      // only once the temporary folder exists.
      EXPECT_EQ(checked.error().message(), c.message + (p.root / "lib" / "x.PcbLib").native());
    } else {
      ASSERT_FALSE(checked.has_value());
      EXPECT_EQ(checked.error().message(), c.message);
    }
  }
}

}  // namespace
}  // namespace norvex::refactor
