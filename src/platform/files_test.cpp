#include "platform/files.hpp"
#include "platform/staged_file.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace norvex::platform {
namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/norvex-platform-XXXXXX";
    dir_ = ::mkdtemp(name);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(FilesTest, CreateNewRefusesAnyExistingEntryIncludingDanglingLinks) {
  std::ofstream(dir_ / "file") << "keep";
  fs::create_symlink(dir_ / "nowhere", dir_ / "dangling");
  for (const char* name : {"file", "dangling"}) {
    auto file = create_new_file(dir_ / name);
    ASSERT_FALSE(file.has_value()) << name;
    EXPECT_TRUE(file.error().is(IoErrorKind::AlreadyExists)) << name;
  }
  EXPECT_FALSE(fs::exists(dir_ / "nowhere"));
  EXPECT_EQ(read_file(dir_ / "file").value(), "keep");
}

TEST_F(FilesTest, HardLinkNeverReplaces) {
  std::ofstream(dir_ / "a") << "a";
  std::ofstream(dir_ / "b") << "b";
  auto linked = hard_link(dir_ / "a", dir_ / "b");
  ASSERT_FALSE(linked.has_value());
  EXPECT_TRUE(linked.error().is(IoErrorKind::AlreadyExists));
  EXPECT_EQ(read_file(dir_ / "b").value(), "b");
}

TEST_F(FilesTest, WriteReplacingLeavesOnlyTheFinishedFile) {
  std::ofstream(dir_ / "out.bin") << "old";
  std::string bytes(100000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
  ASSERT_TRUE(write_file_replacing(dir_ / "out.bin", bytes).has_value());
  EXPECT_EQ(read_file(dir_ / "out.bin").value(), bytes);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
  auto missing = write_file_replacing(dir_ / "no" / "out.bin", "x");
  ASSERT_FALSE(missing.has_value());
  EXPECT_TRUE(missing.error().is(IoErrorKind::NotFound));
}

TEST_F(FilesTest, StagedFileSkipsTakenNamesAndNeverOpensAnExistingEntry) {
  std::ofstream(dir_ / "t0") << "keep";
  fs::create_symlink(dir_ / "nowhere", dir_ / "t1");
  int counter = 0;
  auto next_name = [&] { return "t" + std::to_string(counter++); };
  auto staged = write_staged_file(dir_, {"ab", "", "c"}, next_name, 3);
  ASSERT_TRUE(staged.has_value());
  EXPECT_EQ(*staged, dir_ / "t2");
  EXPECT_EQ(read_file(*staged).value(), "abc");
  EXPECT_EQ(read_file(dir_ / "t0").value(), "keep");
  EXPECT_FALSE(fs::exists(dir_ / "nowhere"));

  counter = 0;
  auto exhausted = write_staged_file(dir_, {"x"}, next_name, 3);
  ASSERT_FALSE(exhausted.has_value());
  EXPECT_EQ(exhausted.error().step, StagingFailure::Step::Exhausted);
  auto missing = write_staged_file(dir_ / "no", {"x"}, next_name, 3);
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().step, StagingFailure::Step::Create);
  EXPECT_TRUE(missing.error().error.is(IoErrorKind::NotFound));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 3);
}

TEST_F(FilesTest, ReadingADirectoryOrMissingFileIsAnError) {
  EXPECT_TRUE(read_file(dir_).error().is(IoErrorKind::IsADirectory));
  EXPECT_TRUE(read_file(dir_ / "missing").error().is(IoErrorKind::NotFound));
}

TEST_F(FilesTest, DirectoryTreeMakesParentsAndAcceptsExisting) {
  ASSERT_TRUE(create_directory_tree(dir_ / "a" / "b" / "c").has_value());
  EXPECT_TRUE(fs::is_directory(dir_ / "a" / "b" / "c"));
  EXPECT_TRUE(create_directory_tree(dir_ / "a" / "b").has_value());
  std::ofstream(dir_ / "f") << "";
  EXPECT_TRUE(create_directory_tree(dir_ / "f" / "g").error().is(IoErrorKind::NotADirectory));
}

TEST_F(FilesTest, WritingWithoutReplacingLeavesAnExistingFileAndNoStrayFile) {
  ASSERT_TRUE(write_file_without_replacing(dir_ / "out", "first").has_value());
  auto second = write_file_without_replacing(dir_ / "out", "second");
  ASSERT_FALSE(second.has_value());
  EXPECT_TRUE(second.error().is(IoErrorKind::AlreadyExists));
  EXPECT_EQ(read_file(dir_ / "out").value(), "first");
  EXPECT_EQ(list_directory(dir_).value(), std::vector<std::string>{"out"});
}

TEST_F(FilesTest, SameFileSeesThroughLinksAndSpellings) {
  std::ofstream(dir_ / "a") << "a";
  std::ofstream(dir_ / "b") << "a";
  fs::create_directory(dir_ / "sub");
  fs::create_symlink(dir_ / "a", dir_ / "sub" / "link");
  ASSERT_EQ(::link((dir_ / "a").c_str(), (dir_ / "hard").c_str()), 0);
  EXPECT_TRUE(is_same_file(dir_ / "sub" / ".." / "a", dir_ / "a"));
  EXPECT_TRUE(is_same_file(dir_ / "sub" / "link", dir_ / "a"));
  EXPECT_TRUE(is_same_file(dir_ / "hard", dir_ / "a"));
  EXPECT_FALSE(is_same_file(dir_ / "b", dir_ / "a"));
  EXPECT_FALSE(is_same_file(dir_ / "missing", dir_ / "missing"));
}

// What the folder-sync observer saw: each folder flushed, and what the destination being
// published held at that moment.
struct SyncRecord {
  fs::path folder;
  std::string destination_bytes;
};
std::vector<SyncRecord> sync_records;
fs::path watched_destination;

void record_sync(const fs::path& folder) {
  sync_records.push_back({folder, read_file(watched_destination).value_or("(absent)")});
}

TEST_F(FilesTest, PublicationFlushesTheFolderAfterTheFileIsInPlace) {
  struct Case {
    const char* name;
    bool existing;  // a file of that name is there before
    Publication how;
    bool published;
  };
  const Case cases[] = {
      {"new", false, Publication::Replace, true},
      {"replaced", true, Publication::Replace, true},
      {"linked", false, Publication::WithoutReplacing, true},
      {"taken", true, Publication::WithoutReplacing, false},
  };
  set_directory_sync_observer(record_sync);
  for (const Case& c : cases) {
    const fs::path destination = dir_ / c.name;
    if (c.existing) std::ofstream(destination) << "old";
    auto staged = write_staged_file(dir_, {"new"}, [] { return std::string("staged"); }, 1);
    ASSERT_TRUE(staged.has_value()) << c.name;
    sync_records.clear();
    watched_destination = destination;
    EXPECT_EQ(publish_staged_file(*staged, destination, c.how).has_value(), c.published) << c.name;
    if (c.published) {
      ASSERT_EQ(sync_records.size(), 1u) << c.name;
      EXPECT_EQ(sync_records[0].folder, dir_) << c.name;
      EXPECT_EQ(sync_records[0].destination_bytes, "new") << c.name;
      EXPECT_EQ(read_file(destination).value(), "new") << c.name;
    } else {
      EXPECT_TRUE(sync_records.empty()) << c.name;
      EXPECT_EQ(read_file(destination).value(), "old") << c.name;
    }
    EXPECT_FALSE(fs::exists(dir_ / "staged")) << c.name;
  }
  set_directory_sync_observer(nullptr);
}

}  // namespace
}  // namespace norvex::platform
