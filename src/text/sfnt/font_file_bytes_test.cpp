/*
 * Tests the shared holder through pointer identity: equal pointers mean the bytes were shared,
 * different ones mean a fresh read. Both tests use temporary files but the same process-wide
 * holder, so entries left by one are still there when the other starts.
 */
#include "text/sfnt/font_file_bytes.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/testing_temp_dir.hpp"

namespace norvex::text::sfnt {
namespace {

namespace fs = std::filesystem;
using norvex::testing::ScopedTempDir;
using norvex::testing::write_test_file;

TEST(FontFileBytes, SharesOneReadUntilTheFileChangesOrGoes) {
  ScopedTempDir dir;
  const fs::path path = dir.path() / "face.ttf";
  write_test_file(path, "first bytes");
  const auto first = read_font_file(path);
  const auto again = read_font_file(path);
  ASSERT_TRUE(first && again);
  EXPECT_EQ(**first, "first bytes");
  EXPECT_EQ(first->get(), again->get());

  // The new text has 24 bytes against 11, so the version differs even where the write time is too
  // coarse to show the change.
  write_test_file(path, "the second, longer bytes");
  const auto changed = read_font_file(path);
  ASSERT_TRUE(changed);
  EXPECT_EQ(**changed, "the second, longer bytes");

  fs::remove(path);
  const auto gone = read_font_file(path);
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error().display(), platform::read_file(path).error().display());
  write_test_file(path, "back again");
  const auto back = read_font_file(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(**back, "back again");

  // A folder is not a regular file, so it gets no version and goes straight to the read.
  const auto folder = read_font_file(dir.path());
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error().display(), platform::read_file(dir.path()).error().display());
}

TEST(FontFileBytes, TheLeastRecentlyUsedFileLeavesFirst) {
  ScopedTempDir dir;
  const auto path = [&](std::size_t i) { return dir.path() / ("face" + std::to_string(i) + ".ttf"); };
  // One file more than the holder keeps, numbered 0 to 32.
  for (std::size_t i = 0; i <= kFontFileBytesEntries; ++i) write_test_file(path(i), "bytes " + std::to_string(i));
  const auto oldest = read_font_file(path(0));
  const auto kept = read_font_file(path(1));
  ASSERT_TRUE(oldest && kept);
  for (std::size_t i = 2; i < kFontFileBytesEntries; ++i) ASSERT_TRUE(read_font_file(path(i)));
  ASSERT_TRUE(read_font_file(path(0)));  // a hit: file 1 is now the least recently used
  ASSERT_TRUE(read_font_file(path(kFontFileBytesEntries)));
  EXPECT_EQ(read_font_file(path(0))->get(), oldest->get());
  const auto reread = read_font_file(path(1));
  ASSERT_TRUE(reread);
  // The old bytes are still held by kept, so the fresh read cannot land on the same address.
  EXPECT_NE(reread->get(), kept->get());
  EXPECT_EQ(**reread, "bytes 1");
}

}  // namespace
}  // namespace norvex::text::sfnt
