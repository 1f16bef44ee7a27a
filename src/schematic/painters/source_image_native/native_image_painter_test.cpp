/*
 * Paints one Image record on a small page and checks the outcome in three places: the commands in
 * the sink, the resources in the registry and the refusal reason. The fixture supplies a default
 * picture and opens the root group, since the painter opens none, so the picture is expected at
 * command 1 and its border at command 2. Each test changes the record, its payload or the view
 * before painting; reset gives a table-driven test a new page, sink and registry.
 */
#include "schematic/painters/source_image_native/native_image_painter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "core/image/image_fixture_test_support.hpp"
#include "core/image/rgba8_pixel_digest.hpp"
#include "sch/primitives/image_record.hpp"
#include "schematic/paint_sink/accounting/paint_cost.hpp"
#include "schematic/painters/source_image_native/emf_test_support.hpp"
#include "schematic/source/source_view/source_view_test_support.hpp"

namespace norvex::schematic {
namespace {

using testing::refusal_reason;
using V = sch::SchRecordVariant;


// A 2 x 1 bitmap, red then blue.
std::string two_pixels() { return core::testing::bmp_file(2, 1, 24, 0, "", core::testing::byte_string({0, 0, 255, 255, 0, 0, 0, 0})); }

// The Image record sits at slot 1, the slot paint passes on. Page, sink and registry are renewed
// by reset, while the font table and the registry over it live as long as the test.
class NativeImage : public ::testing::Test {
 public:
  // Called by the test framework and again by reset. It writes through image(), so the page must
  // already be in place.
  void SetUp() override {
    image().embed_image.value = true;
    image().graphical.location = sch::SchPoint{{10, 0}, {20, 0}};
    image().corner = sch::PointParts{30, 0, 30, 0};
    set_payload(two_pixels());
    // This group is command 0. A sink that still holds a single command after a paint therefore
    // received nothing from the painter.
    ASSERT_TRUE(sink.begin_group(paint_ir::PaintGroupKind::Root, paint_ir::PaintPass::Ordinary, std::nullopt));
  }
  // The reference points into the current page, so it must be fetched again after reset replaces
  // that page.
  sch::ImageRecord& image() { return *page->owned[1]->get_if<V::Image>(); }
  void set_payload(std::string payload) { image().payload = std::make_shared<const std::string>(std::move(payload)); }
  // Playback is off unless asked for, which is how a page is drawn; only the metafile tests pass
  // true.
  SourceRenderResult<std::optional<std::string_view>> paint(bool emf = false) {
    return paint_native_image(1, page->view, fonts, registry, 0x00FF00, emf, sink);
  }
  // A fresh page, sink and registry with the default picture.
  void reset() {
    // The page and the sink are replaced before SetUp runs, because SetUp fills the record of the
    // one and opens the root group in the other.
    page = testing::TestPage::make({V::Image});
    sink = testing::test_sink();
    registry = ImageResourceRegistry{};
    SetUp();
  }
  // On success it gives "painted" instead of reading an error that is not there, so a failed
  // comparison shows what happened. EXPECT is needed here because ASSERT cannot be used in a
  // function that returns a value.
  std::string_view refusal() {
    auto r = paint();
    EXPECT_FALSE(r.has_value());
    return r ? std::string_view("painted") : refusal_reason(r.error());
  }

  std::unique_ptr<testing::TestPage> page = testing::TestPage::make({V::Image});
  // Has to stay above fonts: members are initialised in order of declaration, and fonts is built
  // from this table.
  sch::FontTable font_table;
  FontRegistry fonts = FontRegistry::with_native_frame(font_table);
  ImageResourceRegistry registry;
  PaintSink sink = testing::test_sink();
};

TEST_F(NativeImage, DrawsTheResourceOverThePlacementAndTheBorderAfterIt) {
  image().is_solid.value = true;
  image().line_width.value = 1;
  ASSERT_TRUE(paint());
  ASSERT_EQ(sink.commands().size(), 3u);
  const auto& draw = std::get<paint_ir::DrawImage>(sink.commands()[1].kind);
  // The id is "sha256:" and 64 hexadecimal digits, 7 + 64 = 71 characters.
  EXPECT_EQ(draw.resource_id.size(), 71u);
  EXPECT_EQ(draw.source_pixel, (paint_ir::NumberList{0, 0, 2, 1}));
  EXPECT_EQ(draw.opacity, 1.0);
  // One unit of the record is 100000 native coordinates, so Location (10, 20) becomes (1000000,
  // 2000000) and Corner (30, 30) becomes (3000000, 3000000).
  const MilPoint low = NativeShapeFrame::standard().map_point_mil_unchecked(1000000, 2000000);
  const MilPoint high = NativeShapeFrame::standard().map_point_mil_unchecked(3000000, 3000000);
  EXPECT_EQ(draw.destination_mil, (paint_ir::NumberList{low.x, low.y, high.x, high.y}));
  const auto& border = std::get<paint_ir::DrawRoundedRectangle>(sink.commands()[2].kind);
  EXPECT_EQ(std::get<paint_ir::StrokePaint>(border.paint).stroke.color, "#00ff00ff");
  EXPECT_EQ(registry.resource_count(), 1u);

  // Painted a second time into the same sink: three commands from before and one new draw make
  // four. The pixels are the same, so the registry gains no second entry.
  image().is_solid.value = false;
  ASSERT_TRUE(paint());
  EXPECT_EQ(sink.commands().size(), 4u);  // the image alone, its resource reused
  EXPECT_EQ(registry.resource_count(), 1u);
}

TEST_F(NativeImage, RefusesWhatItCannotDrawFaithfully) {
  const std::string svg_without_preview =
      "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 2 1'><rect width='1' height='1'/></svg>";
  // Each case spoils one property of an otherwise drawable picture, so the reason can come from
  // nothing else.
  const struct {
    const char* name;
    std::function<void(NativeImage&)> change;
    std::string_view reason;
  } cases[] = {
      {"linked", [](NativeImage& t) { t.image().embed_image.value = false; }, "unqualified_linked_image_loader"},
      {"rotated", [](NativeImage& t) { t.image().rotation_angle = 90.0; }, "unqualified_native_image_rotation"},
      {"rotation not a number", [](NativeImage& t) { t.image().rotation_angle = std::nan(""); },
       "unqualified_native_image_rotation"},
      {"no payload", [](NativeImage& t) { t.image().payload = nullptr; }, "unqualified_native_image_error_text"},
      {"SVG without a preview", [&](NativeImage& t) { t.set_payload(svg_without_preview); },
       "unqualified_native_nonbitmap_image"},
      {"unknown format", [](NativeImage& t) { t.set_payload("RIFF\x10\0\0\0WEBPVP8 "); },
       "unqualified_native_nonbitmap_image"},
      {"frame without a mirrored y", [](NativeImage& t) { t.page->view.frame.flip_y = false; },
       "unsupported_native_font_frame"},
  };
  // Reset comes before the change, otherwise the change would be lost with the old page and
  // earlier cases would leak into later ones.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    c.change(*this);
    EXPECT_EQ(refusal(), c.reason);
  }
  EXPECT_EQ(registry.resource_count(), 0u);
  EXPECT_EQ(sink.commands().size(), 1u);
  reset();
  // Negative zero compares equal to 0.0 and must count as unrotated. The NaN in the table compares
  // unequal to every number, so a check written with "less" or "greater" alone would let it
  // through.
  image().rotation_angle = -0.0;
  EXPECT_TRUE(paint());
}

// The destination of the default placement, Location (10, 20) to Corner (30, 30).
paint_ir::NumberList default_destination() {
  const MilPoint low = NativeShapeFrame::standard().map_point_mil_unchecked(1000000, 2000000);
  const MilPoint high = NativeShapeFrame::standard().map_point_mil_unchecked(3000000, 3000000);
  return {low.x, low.y, high.x, high.y};
}

// A linked picture is drawn from what the view's reader gives for its file name, in the place an
// embedded one takes; whatever keeps the file from becoming a resource refuses that picture
// alone.
TEST_F(NativeImage, ALinkedPictureIsTheFileItsReaderGives) {
  // No file, or a bitmap that cannot be decoded, gives the loader's reason; bytes of no picture
  // format give the same reason as an embedded payload would. The cut header is built with an
  // explicit length of 6 because it contains zero bytes.
  const struct {
    const char* name;
    std::optional<std::string> file;
    std::string_view outcome;
  } cases[] = {
      {"read", two_pixels(), "painted"},
      {"refused by the reader", std::nullopt, "unqualified_linked_image_loader"},
      {"a bitmap header cut short", std::string("BM\x10\0\0\0", 6), "unqualified_linked_image_loader"},
      {"a bitmap form the decoder does not read",
       core::testing::bmp_file(1, 1, 24, 4, "", core::testing::byte_string({0, 0, 0, 0})), "unqualified_linked_image_loader"},
      {"no picture format at all", std::string("plain text"), "unqualified_native_nonbitmap_image"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    image().embed_image.value = false;
    image().file_name.value = "pictures\\logo.bmp";
    // With no payload in the record, the pixels can come only from the reader.
    image().payload = nullptr;
    // Keeps the name the reader was asked for, which must arrive as the record has it, backslash
    // included.
    std::string asked;
    const LinkedImageReader reader = [&](std::string_view name) {
      asked = name;
      return c.file;
    };
    // The view holds a plain pointer to this local reader, so the paint must happen within the
    // same round; the next reset discards the view that still points to it.
    page->view.linked_images = &reader;
    const auto r = paint();
    EXPECT_EQ(asked, "pictures\\logo.bmp");
    EXPECT_EQ(r ? std::string_view("painted") : refusal_reason(r.error()), c.outcome);
    if (!r) {
      EXPECT_EQ(sink.commands().size(), 1u);
      continue;
    }
    ASSERT_EQ(sink.commands().size(), 2u);
    const auto& draw = std::get<paint_ir::DrawImage>(sink.commands()[1].kind);
    EXPECT_EQ(draw.destination_mil, default_destination());
    EXPECT_EQ(draw.source_pixel, (paint_ir::NumberList{0, 0, 2, 1}));
  }
}

// A picture wider than a resource may be keeps its place and size on the page; only its pixels
// are fewer.
TEST_F(NativeImage, APictureOverTheBudgetIsDrawnReducedInItsPlace) {
  // A row of 20000 pixels at 3 bytes takes 60000 bytes, already a multiple of 4, so the bitmap
  // needs no row padding.
  set_payload(core::testing::bmp_file(20000, 1, 24, 0, "", std::string(60000, '\x80')));
  const auto r = paint();
  ASSERT_TRUE(r) << refusal_reason(r.error());
  ASSERT_EQ(sink.commands().size(), 2u);
  const auto& draw = std::get<paint_ir::DrawImage>(sink.commands()[1].kind);
  EXPECT_EQ(draw.destination_mil, default_destination());
  // The source rectangle counts the pixels of the reduced resource, not the 20000 of the file. The
  // height is already 1 and stays there.
  EXPECT_EQ(draw.source_pixel, (paint_ir::NumberList{0, 0, 16384, 1}));
  ASSERT_EQ(registry.resource_count(), 1u);
  EXPECT_EQ(registry.resources().begin()->second.width_px, 16384u);
  // Four bytes a pixel: 16384 × 4 = 65536, so the total is charged for the reduced picture and not
  // for the 80000 bytes of the full one.
  EXPECT_EQ(registry.decoded_total(), 16384u * 4);
}

TEST_F(NativeImage, AMetafileIsRefusedOnTheDrawingRoad) {
  using core::testing::le32_bytes;
  // The declared total of 108 is the 88-byte header and the 20-byte closing record. The record
  // count follows 4 + 4 + 32 + 4 + 4 + 4 = 52 bytes, which is the offset the replacement below
  // overwrites.
  std::string emf = le32_bytes(1) + le32_bytes(88) + std::string(32, '\0') + le32_bytes(0x464D4520) +
                    le32_bytes(0x10000) + le32_bytes(108) + le32_bytes(2);
  // The fields written so far end at byte 56; zeros fill the header up to its declared 88 before
  // the next record is appended.
  emf.resize(88, '\0');
  emf += le32_bytes(14) + le32_bytes(20) + std::string(12, '\0');
  const std::string preview = core::testing::bmp_file(1, 1, 24, 0, "", std::string(4, '\0'));
  // The byte 9 is the length of the name "TMetafile" that follows it, between the preview bitmap
  // and the metafile.
  set_payload(preview + static_cast<char>(9) + "TMetafile" + emf);
  auto r = paint_native_image_without_emf(1, page->view, fonts, registry, 0, sink);
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(refusal_reason(r.error()), "unqualified_native_emf_playback");
  // Broken framing (three records declared, two present) is reported before the refusal.
  emf.replace(52, 4, le32_bytes(3));
  // The payload holds its own copy of the bytes, so the changed metafile has to be set again.
  set_payload(preview + static_cast<char>(9) + "TMetafile" + emf);
  const auto framed = paint_native_image(1, page->view, fonts, registry, 0, true, sink);
  ASSERT_FALSE(framed.has_value());
  EXPECT_EQ(refusal_reason(framed.error()), "invalid embedded EMF record framing");
}

// A dual metafile of the played profile: a 529 × 529 (0.01 mm) frame on a 1440-pixel, 254-mm
// reference device (144 dpi) is 31 device pixels, 15 points, so it is admitted as 15 × 15 and
// played at 14/529 × 25400/1440 = 0.46682 raster pixels a logical unit, 7.4692 sixteenths.
std::string emf_road_picture() {
  using namespace testing;  // NOLINT: the metafile builder
  EmfShape shape;
  shape.frame_right = shape.frame_bottom = 529;
  shape.device_cx = shape.device_cy = 1440;
  shape.mm_cx = shape.mm_cy = 254;
  std::vector<std::string> records = emf_plus_prologue();
  // The order is what the test is about. Clip and blue brush are set between save and restore, so
  // both must be gone afterwards, and the green lines come last so that they cover the fills they
  // cross.
  for (auto& r : {emr_create_brush(1, 0x0000FF), emr_select_object(1),
                  emr_patcopy(0, 0, 30, 30),                 // 0 to 224 sixteenths: pixels 0 to 13, red
                  emr_save_dc(), emr_intersect_clip(4, 4, 21, 21),  // 30 and 157 sixteenths: clip 2 to 9
                  emr_create_brush(2, 0xFF0000), emr_select_object(2), emr_patcopy(0, 0, 30, 30),  // blue, clipped
                  emr_restore_dc(-1),                        // the red brush and the whole canvas again
                  emr_create_pen(3, 0x00FF00), emr_select_object(3),
                  emr_move_to(0, 26), emr_line_to(30, 26),   // y 194 sixteenths: row 12, pixels 0 to 13
                  emr_move_to(13, 0), emr_line_to(13, 30)}) { // x 97 sixteenths: column 6, rows 0 to 13
    records.push_back(r);
  }
  return emf_picture_payload(emf_metafile(records, shape), 2, 2);
}

// The expected 15 × 15 canvas, row by row with four bytes a pixel, 900 bytes in all. Row 14 and
// column 14 stay transparent, because 30 logical units end at 224 sixteenths, which is 14 pixels.
std::string emf_road_pixels() {
  std::string pixels;
  for (int y = 0; y < 15; ++y) {
    for (int x = 0; x < 15; ++x) {
      const bool red = x < 14 && y < 14;
      const bool blue = x >= 2 && x < 10 && y >= 2 && y < 10;
      const bool green = (y == 12 && x < 14) || (x == 6 && y < 14);
      // The last colour drawn is tested first. Pixel (6, 5) lies in all three shapes and is green,
      // (2, 2) is blue over red, (0, 0) is red. The strings need explicit lengths because they
      // contain zero bytes.
      pixels += green  ? std::string("\x00\xFF\x00\xFF", 4)
                : blue ? std::string("\x00\x00\xFF\xFF", 4)
                : red  ? std::string("\xFF\x00\x00\xFF", 4)
                       : std::string(4, '\0');
    }
  }
  return pixels;
}

TEST_F(NativeImage, AMetafileOfTheProfilePlaysWhenTheCallerAllowsIt) {
  set_payload(emf_road_picture());
  const auto played = paint(true);
  ASSERT_TRUE(played) << testing::emf_outcome(played.error());
  EXPECT_FALSE(*played);  // no text left out
  ASSERT_EQ(registry.resource_count(), 1u);
  // Reading the first entry relies on the count asserted just above; an empty registry has none.
  const auto& [id, resource] = *registry.resources().begin();
  // The id is a digest of size and pixels, so this one comparison covers the whole raster.
  EXPECT_EQ(id, core::rgba8_pixel_digest(15, 15, emf_road_pixels()));
  EXPECT_EQ(resource.width_px, 15u);
  ASSERT_EQ(sink.commands().size(), 2u);
  const auto& draw = std::get<paint_ir::DrawImage>(sink.commands()[1].kind);
  EXPECT_EQ(draw.resource_id, id);
  EXPECT_EQ(draw.source_pixel, (paint_ir::NumberList{0, 0, 15, 15}));

  reset();
  set_payload(emf_road_picture());
  EXPECT_EQ(refusal(), "unqualified_native_emf_playback");  // the page road never plays it
  EXPECT_EQ(registry.resource_count(), 0u);

  // Turned, the same picture is refused before playback.
  reset();
  set_payload(emf_road_picture());
  // Playback is allowed in the call below, so the refusal can come only from the orientation.
  image().orientation.value = 1;
  const auto turned = paint(true);
  ASSERT_FALSE(turned);
  EXPECT_EQ(testing::emf_outcome(turned.error()), "refused at slot 1");
}

TEST_F(NativeImage, ADecodingFailureDrawsNothing) {
  std::string png = core::testing::png_file(1, 1, 2, 8, core::testing::byte_string({1, 2, 3}));
  // The 8-byte signature, the chunk length and the chunk type fill bytes 0 to 15; the big-endian
  // width takes 16 to 19, so byte 19 is its lowest.
  png[19] = 2;  // IHDR width 2, without the checksum mended: the decoder refuses the file
  set_payload(png);
  auto r = paint();
  ASSERT_FALSE(r.has_value());
  // Only the 20 characters of the prefix are compared, since the text after it is the decoder's
  // own.
  EXPECT_EQ(std::get<SourceRenderError::ResourceBackend>(r.error().kind).reason.substr(0, 20), "image decode failed:");
  EXPECT_EQ(sink.commands().size(), 1u);
}

TEST_F(NativeImage, TheOccurrenceLimitComesBeforeAnyDecoding) {
  // 71 is the length of the resource id the commands below carry.
  const auto cost = draw_image_cost(PaintCost{0, 0, 71, 0}, std::nullopt, {});
  ASSERT_TRUE(cost.has_value());
  // Fills the sink directly with 4096 pictures, bypassing the registry, so that the painted one
  // would be number 4097. The registry still being empty at the end shows that the refusal came
  // before a resource was made.
  for (int i = 0; i < 4096; ++i) {
    paint_ir::DrawImage draw{{0, 0, 1, 1}, {0, 0, 1, 1}, 1.0, "sha256:" + std::string(64, 'a'), std::nullopt};
    const auto pushed = sink.push_drawing_command(paint_ir::PaintCommand{std::move(draw), {}}, *cost);
    ASSERT_TRUE(pushed) << pushed.error().message();
  }
  const auto r = paint();
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(refusal_reason(r.error()), "image_occurrence_limit");
  EXPECT_EQ(registry.resource_count(), 0u);
}

}  // namespace
}  // namespace norvex::schematic
