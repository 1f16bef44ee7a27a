/*
 * Exercises the staging writer on a real temporary folder, and the regeneration of Harness files
 * that works through it. Each test builds an OutputFolder, writes through its writer, and checks
 * the result either through the writer or directly on disk, so that a writer fault cannot hide
 * itself. The second test also needs a written sample project as the source of its sheets.
 */
#include "refactor/source/staging_writer.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/testing_temp_dir.hpp"
#include "design/internal/assembly_parts/written_project_test_support.hpp"
#include "design/sources.hpp"
#include "refactor/source/harness_regeneration.hpp"
#include "sch/schdoc/schdoc_reader.hpp"

namespace norvex::refactor {
namespace {

namespace fs = std::filesystem;

std::string staged_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Members initialise in the order declared, and each uses the one before: root needs dir, out
// needs root, and the writer needs out. Reordering them would read unset paths.
struct OutputFolder {
  norvex::testing::ScopedTempDir dir;
  fs::path root = fs::canonical(dir.path());
  fs::path out = root / "out";
  // The folder must exist before it can be opened, so both steps sit in one initialiser; value()
  // throws if the open fails.
  StagingWriter writer = [this] {
    fs::create_directories(out);
    return StagingWriter(platform::DirectoryHandle::open(out).value());
  }();
};

TEST(StagingWriter, WritesReadsBackAndNeverLeavesItsFolder) {
  OutputFolder folder;
  StagingWriter& writer = folder.writer;
  EXPECT_TRUE(writer.write_and_read_back("candidate/a/b/f.txt", "bytes").value());
  EXPECT_EQ(writer.read("candidate/a/b/f.txt", 100).value(), "bytes");
  // The file holds five bytes, so a limit of 2 must refuse it rather than return a shortened text.
  EXPECT_FALSE(writer.read("candidate/a/b/f.txt", 2).has_value());
  EXPECT_TRUE(writer.remove_if_present("candidate/a/b/f.txt").value());
  EXPECT_FALSE(writer.remove_if_present("candidate/a/b/f.txt").value());
  EXPECT_FALSE(writer.make_folder("candidate").has_value());  // one level: it exists

  fs::create_directories(folder.root / "theirs");
  // The link leads to a folder beside the output folder, so following it would succeed and leave a
  // file in "theirs"; the emptiness check below would show that.
  fs::create_directory_symlink(folder.root / "theirs", folder.out / "candidate" / "link");
  EXPECT_FALSE(writer.write_and_read_back("candidate/link/x.txt", "bytes").has_value());
  EXPECT_FALSE(writer.read("candidate/link/x.txt", 100).has_value());
  EXPECT_TRUE(fs::is_empty(folder.root / "theirs"));
  // The file written in candidate/a/b was removed again, but its folders remain and can still be
  // flushed.
  EXPECT_TRUE(writer.sync_folders().has_value());
}

// Each staged sheet's Harness file is derived from the sheet: written and read back when the
// sheet states harness types, removed (a stale one included) when it states none.
TEST(StagingWriter, HarnessFilesAreRegeneratedFromTheStagedSheets) {
  OutputFolder folder;
  const fs::path written = design::internal::assembly_parts::write_hierarchical_project(folder.root / "src");
  for (const char* sheet : {"Top.SchDoc", "Channel.SchDoc"}) {
    ASSERT_TRUE(folder.writer.write_and_read_back(fs::path("p") / sheet, staged_text(written / sheet)).value());
  }
  // Without this file, the absence checked at the end would hold even if nothing were ever
  // removed.
  ASSERT_TRUE(folder.writer.write_and_read_back("p/Channel.Harness", "stale").value());
  const std::vector<AdmittedSource> sources{{"Top.SchDoc", "Top.SchDoc"}, {"Channel.SchDoc", "Channel.SchDoc"}};
  ASSERT_TRUE(verify_harness_file_readback(sources, folder.writer, "p").has_value());
  const auto top = sch::schdoc::open_schdoc(written / "Top.SchDoc");
  ASSERT_TRUE(top.has_value());
  const auto expected = design::internal::local_aggregate::analyse_schdoc_harnesses(*top);
  // The outer value says the analysis succeeded, the inner one that the sheet states harness
  // types; the text is compared only when both hold.
  ASSERT_TRUE(expected.has_value() && expected->has_value());
  EXPECT_EQ(staged_text(folder.out / "p" / "Top.Harness"), **expected);
  EXPECT_FALSE(fs::exists(folder.out / "p" / "Channel.Harness"));
}

}  // namespace
}  // namespace norvex::refactor
