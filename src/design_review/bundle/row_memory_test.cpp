#include "design_review/bundle/row_memory.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/testing_temp_dir.hpp"
#include "design_review/graphics/sheet_pictures.hpp"
#include "design_review/graphics/sheet_pictures_test_support.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
#include "schematic/source/source_image/image_resource_cache.hpp"

namespace norvex::design_review {
namespace {

// A page is judged to hold its pictures' pixels, four bytes each, unless the run has decoded
// them already.
TEST(RowMemory, APictureDecodedAheadIsNotCountedAgain) {
  norvex::testing::ScopedTempDir dir;
  const auto sheet = dir.path() / "Top.SchDoc";
  graphics::testing::write_picture_sheet(sheet);
  const auto document = sch::schdoc::open_schdoc(sheet);
  ASSERT_TRUE(document.has_value());
  schematic::ImageResourceCache cache;
  graphics::SheetPictures pictures(cache);
  EXPECT_EQ(embedded_picture_bytes(*document, &pictures), 16u);
  const std::string sheets[] = {sheet.string()};
  pictures.decode_ahead(sheets);
  EXPECT_EQ(embedded_picture_bytes(*document, &pictures), 0u);
  EXPECT_EQ(embedded_picture_bytes(*document), 16u);
}

}  // namespace
}  // namespace norvex::design_review
