/*
 * Runs the file functions against real files in a temporary folder that is made for each test and
 * removed after it. The tests set up entries with the standard library or direct system calls,
 * then check both the result returned and what is left on the disk. Failures are told apart by
 * their IoErrorKind.
 */
#include "platform/files.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace norvex::platform {
namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this must be an array that can be changed.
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
  // Had the open followed the link, it would have created the link's target.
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

TEST_F(FilesTest, ReadingADirectoryOrMissingFileIsAnError) {
  EXPECT_TRUE(read_file(dir_).error().is(IoErrorKind::IsADirectory));
  EXPECT_TRUE(read_file(dir_ / "missing").error().is(IoErrorKind::NotFound));
}

TEST_F(FilesTest, DirectoryTreeMakesParentsAndAcceptsExisting) {
  ASSERT_TRUE(create_directory_tree(dir_ / "a" / "b" / "c").has_value());
  EXPECT_TRUE(fs::is_directory(dir_ / "a" / "b" / "c"));
  EXPECT_TRUE(create_directory_tree(dir_ / "a" / "b").has_value());
  // With a plain file as parent, the recursion reaches `f`, finds that it is no directory and
  // returns that error before any mkdir.
  std::ofstream(dir_ / "f") << "";
  EXPECT_TRUE(create_directory_tree(dir_ / "f" / "g").error().is(IoErrorKind::NotADirectory));
}

TEST_F(FilesTest, SameFileSeesThroughLinksAndSpellings) {
  std::ofstream(dir_ / "a") << "a";
  // The same content as `a` on purpose: files are matched by identity, not by their bytes.
  std::ofstream(dir_ / "b") << "a";
  fs::create_directory(dir_ / "sub");
  fs::create_symlink(dir_ / "a", dir_ / "sub" / "link");
  ASSERT_EQ(::link((dir_ / "a").c_str(), (dir_ / "hard").c_str()), 0);
  EXPECT_TRUE(is_same_file(dir_ / "sub" / ".." / "a", dir_ / "a"));
  EXPECT_TRUE(is_same_file(dir_ / "sub" / "link", dir_ / "a"));
  EXPECT_TRUE(is_same_file(dir_ / "hard", dir_ / "a"));
  EXPECT_FALSE(is_same_file(dir_ / "b", dir_ / "a"));
  // Equal spellings are not enough, since neither look-up finds a file.
  EXPECT_FALSE(is_same_file(dir_ / "missing", dir_ / "missing"));
  EXPECT_EQ(file_identity(dir_ / "hard").value(), file_identity(dir_ / "sub" / "link").value());
  EXPECT_NE(file_identity(dir_ / "b").value(), file_identity(dir_ / "a").value());
  EXPECT_TRUE(file_identity(dir_ / "missing").error().is(IoErrorKind::NotFound));
}

TEST_F(FilesTest, ReservedRoomLeavesTheFileAsItsWritesMakeIt) {
  // Room set aside past the bytes written is no part of the file, and room short of them does
  // not cut them; a closed file's hint is ignored.
  struct Case { std::uint64_t room; std::string bytes; };
  // The room is also part of the file's name, so each case needs a different value; a repeated one
  // would make create_new_file fail.
  for (const Case& c : std::initializer_list<Case>{
           {1 << 20, "short"}, {5, "exact"}, {2, std::string(70000, 'x')}, {0, "none"}}) {
    const fs::path path = dir_ / ("f" + std::to_string(c.room));
    auto file = create_new_file(path);
    ASSERT_TRUE(file.has_value()) << c.room;
    file->reserve_room(c.room);
    ASSERT_TRUE(file->write_all(c.bytes).has_value()) << c.room;
    ASSERT_TRUE(file->close().has_value()) << c.room;
    // The descriptor is -1 after the close, so this call must return without touching the file
    // checked below.
    file->reserve_room(c.room);
    EXPECT_EQ(fs::file_size(path), c.bytes.size()) << c.room;
    EXPECT_EQ(read_file(path).value(), c.bytes) << c.room;
  }
}

}  // namespace
}  // namespace norvex::platform
