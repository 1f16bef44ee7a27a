#include "design_review/graphics/sheet_pictures.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/testing_temp_dir.hpp"
#include "platform/ordered_work.hpp"
#include "sch/schdoc/schdoc_reader.hpp"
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

// The picture sheet written and read back, as the decoding ahead and a page meet it.
struct PictureSheet {
  PictureSheet() { write_picture_sheet(sheet); document = sch::schdoc::open_schdoc(sheet); }
  norvex::testing::ScopedTempDir dir;
  fs::path sheet = dir.path() / "Top.SchDoc";
  sch::SchResult<sch::schdoc::SchDocument> document;
};

// Who decodes the picture: the decoding ahead, where it reaches the picture first; the page
// itself, where it takes the picture first, or the decoding ahead was stopped or awaited before
// it started (it then never starts).
TEST(SheetPictures, APictureIsDecodedAheadOnlyWhereNoPageTookItFirst) {
  const PictureSheet written;
  ASSERT_TRUE(written.document.has_value());
  const auto& document = written.document;
  const std::string sheets[] = {written.sheet.string()};
  enum class First { Ahead, Page, Stop, Await };
  const struct {
    First first;
    bool decoded_ahead;
  } cases[] = {{First::Ahead, true}, {First::Page, false}, {First::Stop, false}, {First::Await, false}};
  for (const auto& c : cases) {
    schematic::ImageResourceCache cache;
    SheetPictures pictures(cache);
    if (c.first == First::Page) pictures.await_pictures(*document);
    if (c.first == First::Stop) pictures.stop();
    if (c.first == First::Await) pictures.await_ahead();
    pictures.decode_ahead(sheets);
    pictures.await_pictures(*document);
    pictures.await_ahead();
    EXPECT_EQ(cached(cache, four_pixels()) != nullptr, c.decoded_ahead) << static_cast<int>(c.first);
    EXPECT_EQ(pictures.largest_left_ahead(), 0u) << static_cast<int>(c.first);
  }
}

// A page beside the decoding ahead never starts while its picture is being decoded: once it may
// start, the picture is in the cache, or the decoding ahead never puts it there; and once the
// decoders are done, nothing is left ahead.
TEST(SheetPictures, APageWaitsForItsPictureBeingDecodedAhead) {
  const PictureSheet written;
  ASSERT_TRUE(written.document.has_value());
  const auto& document = written.document;
  const std::string sheets[] = {written.sheet.string()};
  for (int round = 0; round < 20; ++round) {
    schematic::ImageResourceCache cache;
    SheetPictures pictures(cache);
    bool held_when_page_starts = false;
    // Two decoders share the sheets beside the page.
    const std::vector<std::uint64_t> estimates(3, 0);
    platform::WorkBounds bounds;
    bounds.threads = 3;
    const std::function<void(std::size_t)> make = [&](std::size_t i) {
      if (i < 2) {
        pictures.decode_ahead(sheets);
      } else {
        pictures.await_pictures(*document);
        held_when_page_starts = cached(cache, four_pixels()) != nullptr;
      }
    };
    platform::run_ordered_work(estimates, bounds, make, [](std::size_t) { return true; });
    EXPECT_EQ(held_when_page_starts, cached(cache, four_pixels()) != nullptr) << round;
    EXPECT_EQ(pictures.largest_left_ahead(), 0u) << round;
  }
}

// The sheet read through the decoding's shared Storage rows, as the compile reads it: the bytes
// of its picture's row.
std::shared_ptr<const std::string> read_through_share(const fs::path& sheet, SheetPictures& pictures) {
  auto streams = sch::schdoc::open_schdoc_streams(sheet);
  EXPECT_TRUE(streams.has_value());
  if (!streams) return nullptr;
  streams->shared_storage = &pictures.shared_storage();
  auto document = sch::schdoc::read_schdoc_streams(std::move(*streams), sch::RowBodies::Inflated);
  EXPECT_TRUE(document.has_value());
  if (!document || document->image_storage.empty()) return nullptr;
  return document->image_storage.front().data.share();
}

// Rows a reading of the sheet left for the decoding ahead go once the decoding has ended, or
// where it never starts, so that nothing is held for no one: a later reading inflates its own.
// The picture is decoded ahead all the same.
TEST(SheetPictures, RowsLeftForTheDecodingAheadGoOnceItEndsOrNeverStarts) {
  norvex::testing::ScopedTempDir dir;
  const fs::path sheet = dir.path() / "Top.SchDoc";
  write_picture_sheet(sheet);
  const std::string sheets[] = {sheet.string()};
  for (const bool started : {true, false}) {
    SCOPED_TRACE(started ? "decoded ahead after the reading" : "never decoded ahead");
    schematic::ImageResourceCache cache;
    SheetPictures pictures(cache);
    if (!started) EXPECT_EQ(pictures.largest_left_ahead(), 0u);
    const auto first = read_through_share(sheet, pictures);
    pictures.decode_ahead(sheets);
    EXPECT_EQ(cached(cache, four_pixels()) != nullptr, started);
    const auto second = read_through_share(sheet, pictures);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(*first, *second);
  }
}

}  // namespace
}  // namespace norvex::design_review::graphics
