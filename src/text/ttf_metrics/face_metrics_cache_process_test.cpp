// The process-wide face metrics cache, in a process of its own so that nothing before this test
// has filled it.

#include <gtest/gtest.h>

#include "core/testing_temp_dir.hpp"
#include "text/sfnt/sfnt_test_support.hpp"
#include "text/ttf_metrics/face_metrics.hpp"

namespace norvex::text::ttf_metrics {
namespace {

namespace fs = std::filesystem;
using norvex::testing::ScopedTempDir;
using norvex::testing::write_test_file;

TEST(FaceMetricsCache, ThirtyThirdKeyEvictsTheLeastRecentlyUsed) {
  ScopedTempDir dir;
  const fs::path path = dir.path() / "face.ttf";
  write_test_file(path, sfnt::testing::sfnt_face(sfnt::testing::minimal_face()));
  ASSERT_TRUE(parse_font_tables(path.native(), "key 0"));
  for (int i = 1; i < 32; ++i) ASSERT_TRUE(parse_font_tables(path.native(), "key " + std::to_string(i)));
  fs::remove(path);
  EXPECT_TRUE(parse_font_tables(path.native(), "key 0"));  // a hit moves it to the end
  EXPECT_TRUE(parse_font_tables(path.native(), "key 31"));
  write_test_file(path, sfnt::testing::sfnt_face(sfnt::testing::minimal_face()));
  ASSERT_TRUE(parse_font_tables(path.native(), "key 32"));  // evicts key 1
  fs::remove(path);
  EXPECT_TRUE(parse_font_tables(path.native(), "key 0"));
  const auto evicted = parse_font_tables(path.native(), "key 1");
  ASSERT_FALSE(evicted);
  EXPECT_TRUE(std::holds_alternative<FontMetricsError::Io>(evicted.error().kind));
}

}  // namespace
}  // namespace norvex::text::ttf_metrics
