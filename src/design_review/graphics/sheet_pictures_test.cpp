#include "design_review/graphics/sheet_pictures.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "core/testing_temp_dir.hpp"
#include "design/internal/assembly_parts/written_project_test_support.hpp"
#include "design/compilation.hpp"
#include "design/internal/compilation_entry/compile_entry.hpp"
#include "prepared_graphics/producer.hpp"
#include "design_review/graphics/sheet_pictures_test_support.hpp"
#include "schematic/source/source_image/image_resource_cache.hpp"
#include "schematic/source/source_image/image_resources.hpp"

namespace norvex::design_review::graphics {
namespace {

namespace fs = std::filesystem;
using testing::four_pixels;
using testing::write_picture_sheet;

const schematic::CachedImageResource* cached(const schematic::ImageResourceCache& cache, const std::string& payload) {
  auto source = schematic::embedded_image_source(payload);
  return source ? cache.find_source(source->sha256) : nullptr;
}

// The sheet's picture is decoded into the cache as a page would make it; the row that is no
// picture, and a file that is no sheet, leave nothing behind and fail nothing.
TEST(SheetPictures, DecodesEachPictureOfTheSheetAsAPageWould) {
  norvex::testing::ScopedTempDir dir;
  const fs::path sheet = dir.path() / "Top.SchDoc";
  write_picture_sheet(sheet);
  schematic::ImageResourceCache cache;
  decode_sheet_pictures(sheet, cache);
  const auto* held = cached(cache, four_pixels());
  ASSERT_NE(held, nullptr);
  schematic::ImageResourceRegistry fresh;
  const auto made = fresh.decode_embedded_image(four_pixels());
  ASSERT_TRUE(made.has_value());
  const auto found = fresh.resources().find(made->id);
  ASSERT_NE(found, fresh.resources().end());
  const schematic::NormalizedImageResource& expected = found->second;
  EXPECT_EQ(held->resource.id, expected.id);
  EXPECT_EQ(held->resource.encoded_sha256, expected.encoded_sha256);
  EXPECT_EQ(held->resource.data_base64, expected.data_base64);
  EXPECT_FALSE(held->vector_source);
  EXPECT_EQ(cached(cache, "not a picture"), nullptr);

  schematic::ImageResourceCache untouched;
  for (const fs::path& path : {dir.path() / "Missing.SchDoc", dir.path() / "Plain.SchDoc"}) {
    if (path.stem() == "Plain") design::internal::assembly_parts::write_project_file(path, "not a compound file");
    decode_sheet_pictures(path, untouched);
  }
  EXPECT_EQ(cached(untouched, four_pixels()), nullptr);
}

// A page drawn from pictures decoded ahead is the page drawn alone, byte for byte.
TEST(SheetPictures, APageDrawnFromThemIsThePageDrawnAlone) {
  norvex::testing::ScopedTempDir dir;
  const fs::path sheet = dir.path() / "Top.SchDoc";
  write_picture_sheet(sheet);
  auto compiled = design::internal::compilation::compile_entry_file(sheet, {}, {}, sch::RowBodies::Inflated);
  ASSERT_TRUE(compiled) << compiled.error().message();
  const auto shared = std::make_shared<const design::internal::compilation::ValidatedCompilation>(std::move(*compiled));
  const std::string page = shared->compilation.definitions.front().schematic->pages.front().id;

  const auto alone = prepared_graphics::produce_root_design_graphics(shared, page, {}, nullptr);
  ASSERT_TRUE(alone) << alone.error().message();
  schematic::ImageResourceCache cache;
  decode_sheet_pictures(sheet, cache);
  const auto ahead = prepared_graphics::produce_root_design_graphics(shared, page, {}, &cache);
  ASSERT_TRUE(ahead) << ahead.error().message();
  EXPECT_EQ(ahead->paint_ir_json, alone->paint_ir_json);
  EXPECT_EQ(ahead->paint_bindings_json, alone->paint_bindings_json);
  EXPECT_EQ(ahead->svg, alone->svg);
}

}  // namespace
}  // namespace norvex::design_review::graphics
