/*
 * Checks whole, limited and ranged reads against real files, and that entries other than regular
 * files are refused. Each test works in its own mkdtemp directory, so tests running side by side
 * do not meet. Plain files are put there with write_file_replacing, so these tests also rest on
 * staged publication working.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/stat.h>

#include "platform/files.hpp"
#include "platform/readable_file.hpp"
#include "platform/staged_publication.hpp"

namespace norvex::platform {
namespace {

TEST(ReadFile, WholeFilesOfEverySize) {
  std::string pattern = (std::filesystem::temp_directory_path() / "norvex-read-XXXXXX").string();
  // mkdtemp fills in the six X characters in place, so the pattern must be a writable buffer and
  // afterwards holds the directory's real name.
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path dir = pattern;
  // Empty, small, and large enough to be read into huge pages.
  for (std::size_t size : {std::size_t{0}, std::size_t{70000}, std::size_t{(5u << 20) + 123}}) {
    std::string data(size, '\0');
    // The first bytes are 0, 16, 32, 49: neighbours differ by 16 or 17, so a byte lost or doubled
    // in reading shows up in the comparison.
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 131) >> 3);
    const auto path = dir / ("f" + std::to_string(size));
    ASSERT_TRUE(write_file_replacing(path, data).has_value());
    // Compared as a bool, so that a mismatch prints the size and not two strings of up to 5243003
    // bytes.
    EXPECT_TRUE(read_file(path).value() == data) << size;
  }
  EXPECT_TRUE(read_file(dir).error().is(IoErrorKind::IsADirectory));
  std::filesystem::remove_all(dir);
}

TEST(ReadFileAtMost, ReadsUpToTheLimitAndLeavesLargerFilesUnread) {
  std::string pattern = (std::filesystem::temp_directory_path() / "norvex-read-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path dir = pattern;
  const auto path = dir / "f";
  ASSERT_TRUE(write_file_replacing(path, "12345").has_value());
  const auto fits = read_file_at_most(path, 5).value();
  // The limit is inclusive: 5 bytes fit a limit of 5. With a limit of 4 the real size is still
  // reported, but no bytes are given.
  EXPECT_FALSE(fits.exceeded);
  EXPECT_EQ(fits.bytes, "12345");
  const auto larger = read_file_at_most(path, 4).value();
  EXPECT_TRUE(larger.exceeded);
  EXPECT_EQ(larger.size, 5u);
  EXPECT_TRUE(larger.bytes.empty());

  // A link and a ".." resolve to the file they reach.
  std::filesystem::create_directory(dir / "sub");
  std::filesystem::create_symlink(path, dir / "sub" / "link");
  // Both sides are made canonical because the temporary directory may itself be reached through a
  // link.
  EXPECT_EQ(canonical_path(dir / "sub" / ".." / "sub" / "link").value(), canonical_path(path).value());
  EXPECT_TRUE(canonical_path(dir / "missing").error().is(IoErrorKind::NotFound));
  std::filesystem::remove_all(dir);
}

TEST(ReadFile, OnlyRegularFilesAreRead) {
  // A device gives bytes without end and a FIFO without a writer never ends: both are refused
  // at once, also when reached through a link.
  std::string pattern = (std::filesystem::temp_directory_path() / "norvex-read-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path dir = pattern;
  // Mode 0600 lets the owner read the FIFO, so a refusal comes from its kind and not from its
  // permissions.
  ASSERT_EQ(::mkfifo((dir / "fifo.SchLib").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", dir / "z.SchLib");
  for (const char* name : {"fifo.SchLib", "z.SchLib"}) {
    auto read = read_file(dir / name);
    ASSERT_FALSE(read.has_value()) << name;
    EXPECT_TRUE(read.error().is(IoErrorKind::InvalidInput)) << name;
    EXPECT_EQ(read.error().display(), "not a regular file");
    EXPECT_FALSE(read_file_at_most(dir / name, 16).has_value()) << name;
    EXPECT_FALSE(open_regular_file(dir / name).has_value()) << name;
  }
  std::filesystem::remove_all(dir);
}

TEST(ReadableFile, ReadsExactRangesInsideTheFile) {
  std::string pattern = (std::filesystem::temp_directory_path() / "norvex-read-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path dir = pattern;
  ASSERT_TRUE(write_file_replacing(dir / "f", "0123456789").has_value());
  const auto file = open_regular_file(dir / "f").value();
  EXPECT_EQ(file.size(), 10u);
  EXPECT_EQ(file.read_at(3, 4).value(), "3456");
  // An empty range may start exactly at the end, offset 10 of 10, but not beyond it.
  EXPECT_EQ(file.read_at(10, 0).value(), "");
  // 8 + 3 passes the end by one byte, and 11 starts past it even with nothing to read. The last
  // offset plus 2 wraps around to 1, so a bounds check that simply added the two would accept it.
  for (auto [offset, length] : {std::pair<std::uint64_t, std::size_t>{8, 3}, {11, 0}, {~0ull, 2}}) {
    EXPECT_TRUE(file.read_at(offset, length).error().is(IoErrorKind::UnexpectedEof)) << offset;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace norvex::platform
