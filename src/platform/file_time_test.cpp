/*
 * Stamps a file in a fresh temporary folder with a known time and checks that it reads back
 * exactly, directly and through a symbolic link, and that a missing name gives NotFound.
 */
#include "platform/file_time.hpp"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace norvex::platform {
namespace {

TEST(LastWriteTime, ReadsTheStampThroughLinksToTheNanosecond) {
  std::string pattern = (std::filesystem::temp_directory_path() / "norvex-time-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::filesystem::path folder = pattern;
  const auto file = folder / "sheet.SchDoc";
  std::ofstream(file) << "x";
  // The first entry is the access time, the second the modification time; they differ so that
  // reading the wrong one would fail the test.
  const timespec stamps[2] = {{1700000000, 5}, {1700000123, 456789012}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), stamps, 0), 0);
  std::filesystem::create_symlink(file, folder / "link.SchDoc");
  const FileTime expected{std::chrono::seconds(1700000123) + std::chrono::nanoseconds(456789012)};
  EXPECT_EQ(file_last_write_time(file).value(), expected);
  EXPECT_EQ(file_last_write_time(folder / "link.SchDoc").value(), expected);
  auto missing = file_last_write_time(folder / "gone.SchDoc");
  ASSERT_FALSE(missing.has_value());
  EXPECT_TRUE(missing.error().is(IoErrorKind::NotFound));
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace norvex::platform
