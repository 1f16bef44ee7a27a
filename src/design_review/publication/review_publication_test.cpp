/*
 * Publishes small files through a real bundle root in a temporary folder and checks what is on
 * disk afterwards, as well as what each call returns. The fixture opens the root over "out", which
 * already holds an empty "notes", beside a folder "elsewhere" that stands for what lies outside
 * the bundle. Refusals are compared by their exact text or by the kind of I/O error they carry.
 * Folder entry counts then show that no staged file was left and nothing landed in the wrong
 * place.
 */
#include "design_review/publication/review_publication.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/testing_temp_dir.hpp"
#include "platform/files.hpp"
#include "platform/placed_files.hpp"
#include "platform/staged_publication.hpp"

namespace norvex::design_review::publication {
namespace {

namespace fs = std::filesystem;

// Bytes as they stand, with no newline translation. A file that cannot be opened reads as an empty
// string, so a missing file fails a comparison with nonempty text.
std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Counts direct children of whatever kind, folders, links and dot files included, so a staged file
// left behind raises the count.
std::size_t entries(const fs::path& folder) {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator{}));
}

class ReviewPublication : public ::testing::Test {
 protected:
  void SetUp() override {
    // The root's walk refuses links, and the temporary folder may itself be reached through one.
    // Resolving it first also makes the paths in the expected messages match.
    base_ = fs::canonical(dir_.path());
    fs::create_directories(base_ / "out" / "notes");
    fs::create_directories(base_ / "elsewhere");
    auto prepared = ReviewOutputRoot::prepare(base_ / "out");
    ASSERT_TRUE(prepared.has_value()) << prepared.error().text;
    root_.emplace(std::move(*prepared));
  }
  norvex::testing::ScopedTempDir dir_;
  fs::path base_;
  // Filled by SetUp, since a root can only be made by prepare. Declared after dir_, it is
  // destroyed first, so the root goes before the temporary folder does.
  std::optional<ReviewOutputRoot> root_;
};

TEST(ReviewOutputPaths, ThePortableRule) {
  // Spaces and tabs pass inside a segment ("a b", "c\td.json"), but a segment ending in a space or
  // a dot is refused, as are empty, "." and ".." segments, backslashes, colons and wildcards.
  const std::pair<const char*, bool> cases[] = {
      {"a/b/c.json", true}, {"a b/c\td.json", true}, {"README.md", true},
      {"", false},          {"/a", false},           {"a//b", false},
      {"a/", false},        {"./a", false},          {"a/../b", false},
      {"a./b", false},      {"a /b", false},         {"a\\b", false},
      {"C:a", false},       {"a*", false},           {"a?", false},
  };
  for (const auto& [path, accepted] : cases) {
    EXPECT_EQ(check_review_output_path(path).has_value(), accepted) << path;
  }
  // The length is given because a plain literal would end at the NUL and test just "a".
  EXPECT_FALSE(check_review_output_path(std::string_view("a\0b", 3)).has_value());
  auto refused = check_review_output_path("..");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().text, "Review output paths must be portable nonempty relative paths");
}

TEST_F(ReviewPublication, ReplacesAnOwnedFileAndLeavesNoStagedFile) {
  std::ofstream(base_ / "out" / "README.md") << "old";
  ASSERT_TRUE(check_owned_file_set(*root_, "README.md", "new").has_value());
  EXPECT_EQ(slurp(base_ / "out" / "README.md"), "new");
  ASSERT_TRUE(publish_review_file(*root_, "notes/a.json", "{}").has_value());
  EXPECT_EQ(slurp(base_ / "out" / "notes" / "a.json"), "{}");
  // README.md and the notes folder; a staged file left behind would make it 3.
  EXPECT_EQ(entries(base_ / "out"), 2u);
  EXPECT_EQ(entries(base_ / "out" / "notes"), 1u);
}

std::vector<fs::path> flushed_folders;
void record_flush(const fs::path& folder) { flushed_folders.push_back(folder); }

// The files of the bundle are renamed into place without their folders' flushes; the manifest
// flushes every folder renamed in before it is written and its own after it, so that it never
// names a file whose name is not yet on disk. The file a rename replaced is held until it is
// let go of, its data freed away from the publication.
TEST_F(ReviewPublication, TheManifestFlushesTheFoldersItsFilesWereRenamedIn) {
  // Gives the first publication something to replace. README.md does not exist yet, so of the two
  // files published before the manifest only this one adds to the held count, which is 1.
  std::ofstream(base_ / "out" / "notes" / "a.json") << "old";
  flushed_folders.clear();
  platform::set_directory_sync_observer(record_flush);
  ASSERT_TRUE(publish_review_file(*root_, "notes/a.json", "{}").has_value());
  ASSERT_TRUE(check_owned_file_set(*root_, "README.md", "new").has_value());
  EXPECT_TRUE(flushed_folders.empty());
  EXPECT_EQ(root_->replaced_files().held(), 1u);
  ASSERT_TRUE(check_owned_file_set(*root_, kManifestFile, "{}").has_value());
  platform::set_directory_sync_observer(nullptr);
  // "notes" and "out" come first, for a.json and README.md; the second "out" is the flush after
  // the manifest's own rename.
  EXPECT_EQ(flushed_folders, (std::vector<fs::path>{base_ / "out" / "notes", base_ / "out", base_ / "out"}));
  EXPECT_EQ(root_->folder_flushes().pending(), 0u);
  EXPECT_EQ(slurp(base_ / "out" / "notes" / "a.json"), "{}");
}

TEST_F(ReviewPublication, TheNameGatesComeBeforeAnythingIsWritten) {
  // Names are matched as written: another case, a leading "./" and an unowned path are refused
  // alike, although "./README.md" leads to the owned file.
  for (const char* path : {"readme.md", "./README.md", "notes/x.json"}) {
    auto refused = check_owned_file_set(*root_, path, "x");
    ASSERT_FALSE(refused.has_value()) << path;
    EXPECT_EQ(refused.error().text, "Review writer can replace only its three owned files");
  }
  const ReviewPathSet plan{"notes/a.json"};
  // "../x" breaks the path rule as well, so the message tells which of the two tests ran first.
  auto outside = stage_destination_in_plan(*root_, "../x", "x", plan);
  ASSERT_FALSE(outside.has_value());
  EXPECT_EQ(outside.error().text, "Review destination is not in the current operation plan");
  auto inside = stage_destination_in_plan(*root_, "notes/a.json", "x", plan);
  ASSERT_TRUE(inside.has_value());
  EXPECT_TRUE(inside->place().has_value());
  // Only the notes folder: the refused names left nothing here, and the planned file went into
  // notes.
  EXPECT_EQ(entries(base_ / "out"), 1u);
}

TEST_F(ReviewPublication, RefusesALinkOnTheRouteAndADestinationThatIsNoRegularFile) {
  fs::create_directory_symlink(base_ / "elsewhere", base_ / "out" / "linked");
  auto linked = publish_review_file(*root_, "linked/a.json", "x");
  ASSERT_FALSE(linked.has_value());
  // The message names the link on the route, not the file that was to be written behind it.
  EXPECT_EQ(linked.error().text, "Review output must traverse only real directories: " + (base_ / "out" / "linked").string());

  fs::create_directory(base_ / "out" / "README.md");
  std::ofstream(base_ / "elsewhere" / "target") << "theirs";
  // The link points to a regular file and is still refused: the entry itself is judged, not what
  // it leads to.
  fs::create_symlink(base_ / "elsewhere" / "target", base_ / "out" / "compilation.json");
  for (const char* name : {"README.md", "compilation.json"}) {
    auto refused = check_owned_file_set(*root_, name, "x");
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().text, "Owned review path must be a regular file: " + (base_ / "out" / name).string());
  }
  EXPECT_EQ(slurp(base_ / "elsewhere" / "target"), "theirs");
  // Just "target": neither the publication through "linked" nor the one onto compilation.json
  // added a file here.
  EXPECT_EQ(entries(base_ / "elsewhere"), 1u);

  // Publishing does not create folders. The missing one comes back as an I/O error with its kind
  // kept, so a caller can tell absence from a refusal.
  auto missing = publish_review_file(*root_, "absent/a.json", "x");
  ASSERT_FALSE(missing.has_value());
  ASSERT_TRUE(missing.error().io.has_value());
  EXPECT_TRUE(missing.error().io->is(platform::IoErrorKind::NotFound));
  EXPECT_FALSE(fs::exists(base_ / "out" / "absent"));

  auto folder = root_->folder_of("notes/a.json", false);
  ASSERT_TRUE(folder.has_value());
  auto unpublished = check_published_regular_file(*folder, "a.json");
  ASSERT_FALSE(unpublished.has_value());
  ASSERT_TRUE(unpublished.error().io.has_value());
  EXPECT_TRUE(unpublished.error().io->is(platform::IoErrorKind::NotFound));
}

// Every one of the 64 names a publication tries is taken: it gives up, having advanced the
// counter by 64, and writes nothing.
TEST_F(ReviewPublication, SixtyFourTakenStagingNamesEndThePublication) {
  auto& names = platform::staged_review_names();
  // Read rather than assumed to be zero, since earlier publications in the same process advance
  // the counter. Reading it does not advance it, so the names taken below are exactly those the
  // publication tries next.
  const std::uint64_t first = names.next_counter();
  for (std::uint64_t n = first; n < first + 64; ++n) {
    std::ofstream(base_ / "out" / names.name(static_cast<std::uint64_t>(::getpid()), n)) << "";
  }
  EXPECT_EQ(names.name(7, 3), ".design-review-stage-7-3.tmp");
  auto refused = check_owned_file_set(*root_, "README.md", "x");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().text, "Could not reserve a review staging file");
  EXPECT_EQ(names.next_counter(), first + 64);
  EXPECT_FALSE(fs::exists(base_ / "out" / "README.md"));
  // The 64 files made above and the notes folder.
  EXPECT_EQ(entries(base_ / "out"), 65u);
}

// A folder of the route swapped for a link to another folder while the bytes are staged: the
// rename happens in the folder the walk opened, so nothing lands in the other folder.
TEST_F(ReviewPublication, AFolderSwappedForALinkDuringAPublicationLeavesNothingOutside) {
  // Runs after the bytes are staged and before the rename. The opened folder now goes by the name
  // "moved", while "out/notes" leads to "elsewhere".
  const auto swap = [&] {
    fs::rename(base_ / "out" / "notes", base_ / "moved");
    fs::create_directory_symlink(base_ / "elsewhere", base_ / "out" / "notes");
  };
  ASSERT_TRUE(publish_review_file(*root_, "notes/a.json", "{}", {.before_placing = swap}).has_value());
  EXPECT_TRUE(fs::is_empty(base_ / "elsewhere"));
  EXPECT_EQ(slurp(base_ / "moved" / "a.json"), "{}");
  // Only a.json: the staged file was renamed within the moved folder, so no second name remains
  // there.
  EXPECT_EQ(entries(base_ / "moved"), 1u);
}

TEST(ReviewOutputRoot, CreatesMissingFoldersOneLevelAtATimeAndRefusesALinkedFolder) {
  norvex::testing::ScopedTempDir dir;
  const fs::path base = fs::canonical(dir.path());
  // The path is reduced as text before the walk: "b/.." cancels out and the trailing separator is
  // dropped, which leaves "a/c". Folder b is therefore never made.
  auto made = ReviewOutputRoot::prepare(base / "a" / "b" / ".." / "c" / "");
  ASSERT_TRUE(made.has_value()) << made.error().text;
  EXPECT_EQ(made->path(), base / "a" / "c");
  EXPECT_TRUE(fs::is_directory(base / "a" / "c"));
  EXPECT_FALSE(fs::exists(base / "a" / "b"));

  fs::create_directory(base / "real");
  fs::create_directory_symlink(base / "real", base / "link");
  auto refused = ReviewOutputRoot::prepare(base / "link" / "out");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().text, "Review output must traverse only real directories: " + (base / "link").string());
  // The walk stopped at the link, before "out" could be created in the folder behind it.
  EXPECT_TRUE(fs::is_empty(base / "real"));
}

}  // namespace
}  // namespace norvex::design_review::publication
