/*
 * Checks the steps that turn a picture's stored data into geometry: the size an SVG declares, the
 * rectangle an Image record covers, its destination in mil, its border, and the framing of a
 * metafile. The helpers build small payloads and records in memory, and the tests compare exact
 * results or the exact refusal reason. The reasons matter because callers handle the error
 * variants differently.
 */
#include "schematic/painters/source_image_native/native_image_geometry.hpp"

#include <gtest/gtest.h>

#include "core/image/image_fixture_test_support.hpp"
#include "sch/primitives/image_record.hpp"
#include "schematic/source/source_view/source_view_test_support.hpp"

namespace norvex::schematic {
namespace {

using testing::refusal_reason;

// One 24-bit pixel takes three bytes, and BMP rows are padded to four, hence the four zero bytes.
std::string bmp_preview() { return core::testing::bmp_file(1, 1, 24, 0, "", std::string(4, '\0')); }

// Wraps the text as a stored payload: preview, a length byte of 9, the nine-letter class name,
// then the SVG. Without the preview the bare text goes through the same split, which still
// succeeds; refusing it is left to the size check.
SourceRenderResult<PixelSize> svg_size_of(const std::string& svg, bool with_preview = true) {
  const std::string payload = with_preview ? bmp_preview() + static_cast<char>(9) + "TSVGImage" + svg : svg;
  auto split = sch::decode_embedded_image_payload(payload);
  EXPECT_TRUE(split.has_value()) << split.error().message();
  return native_svg_size(7, *split);
}

std::string svg(std::string_view root_attributes, std::string_view inner = "<rect width='1' height='1'/>") {
  return "<svg xmlns='http://www.w3.org/2000/svg' " + std::string(root_attributes) + ">" + std::string(inner) + "</svg>";
}

TEST(NativeSvgSize, TheViewBoxAloneGivesTheSize) {
  constexpr std::string_view kOriginal = "unqualified_native_svg_original_size";
  const struct {
    const char* name;
    std::string svg;
    // The fraction is dropped, not rounded: 100.9 gives 100, and 0.5 gives no whole unit and is
    // refused.
    std::optional<PixelSize> size;  // none: refused with the original-size reason
  } cases[] = {
      {"spaces", svg("viewBox='0 0 100.9 50'"), PixelSize{100, 50}},
      {"commas", svg("viewBox='0,0,100.9,50'"), PixelSize{100, 50}},
      {"a width on the root", svg("width='100' viewBox='0 0 100 50'"), std::nullopt},
      {"an exponent", svg("viewBox='0 0 1e2 50'"), std::nullopt},
      {"narrower than one unit", svg("viewBox='0 0 0.5 50'"), std::nullopt},
      {"five numbers", svg("viewBox='0 0 10 10 10'"), std::nullopt},
      {"three numbers", svg("viewBox='0 0 10'"), std::nullopt},
      {"no viewBox", svg(""), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto size = svg_size_of(c.svg);
    if (c.size) {
      ASSERT_TRUE(size.has_value()) << refusal_reason(size.error());
      EXPECT_EQ(*size, *c.size);
    } else {
      ASSERT_FALSE(size.has_value());
      EXPECT_EQ(refusal_reason(size.error()), kOriginal);
    }
  }
  // The viewBox is good here, so the nested text element alone causes the refusal, under a reason
  // of its own.
  const auto text = svg_size_of(svg("viewBox='0 0 10 10'", "<g><text>a<tspan>b</tspan></text></g>"));
  ASSERT_FALSE(text.has_value());
  EXPECT_EQ(refusal_reason(text.error()), "unqualified_native_svg_text_context");
  const auto bare = svg_size_of(svg("viewBox='0 0 10 10'"), false);
  ASSERT_FALSE(bare.has_value());
  EXPECT_EQ(refusal_reason(bare.error()), "unqualified_native_nonbitmap_image");
  // Active content is reported as an invalid resource, not as an unsupported appearance; std::get
  // throws if the variant differs.
  const auto active = svg_size_of(svg("viewBox='0 0 10 10'", "<script/>"));
  ASSERT_FALSE(active.has_value());
  EXPECT_EQ(std::get<SourceRenderError::ResourceInvalidSource>(active.error().kind).reason,
            "SVG resource contains active content");
}

// Takes whole record units with zero fractions; one unit is 100,000 native units, so 3 becomes
// 300000 in the frame.
sch::ImageRecord placed(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, bool keep_aspect) {
  sch::ImageRecord record;
  record.graphical.location = sch::SchPoint{{x0, 0}, {y0, 0}};
  record.corner = sch::PointParts{x1, 0, y1, 0};
  record.keep_aspect.value = keep_aspect;
  return record;
}

TEST(ImagePlacement, KeepAspectCoversTheRectangleFromItsLowestCorner) {
  // 200 x 100 pixels in a square of 1,000 x 1,000 fine units (0.01 native units each side).
  sch::ImageRecord square;
  square.graphical.location = sch::SchPoint{{0, 5000}, {0, 7000}};
  square.corner = sch::PointParts{0, 6000, 0, 8000};
  square.keep_aspect.value = true;
  // The image is twice as wide as high. Keeping the height of 1,000 needs a width of 2,000, which
  // covers the square, so x runs from 5000 to 7000 while y stays as it was.
  EXPECT_EQ(image_placement_frame(1, square, {200, 100}), (PlacementFrame{5000, 7000, 7000, 8000}));
  // Zero width: not scaled, only ordered.
  EXPECT_EQ(image_placement_frame(1, placed(3, 9, 3, 2, true), {200, 100}),
            (PlacementFrame{300000, 200000, 300000, 900000}));
  // Without KeepAspect the corners stay as stored, Corner left of Location too.
  EXPECT_EQ(image_placement_frame(1, placed(10, 0, 2, 4, false), {200, 100}),
            (PlacementFrame{1000000, 0, 200000, 400000}));
  sch::ImageRecord overflow;
  // The x extent becomes the lowest 32-bit value, whose magnitude has no positive 32-bit
  // counterpart, so it cannot be scaled.
  overflow.corner = sch::PointParts{0, std::numeric_limits<std::int32_t>::min(), 0, 10};
  overflow.keep_aspect.value = true;
  const auto refused = image_placement_frame(1, overflow, {1, 1});
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(std::get<SourceRenderError::InvalidGeometry>(refused.error().kind).reason,
            "native image aspect extent overflow");
}

TEST(ImageDestination, CornersAreOrderedThroughTheShapeFrame) {
  const NativeShapeFrame frame = NativeShapeFrame::standard();
  // Both axes run from high to low, so the results below hold only if the corners are put in order
  // on each axis.
  const PlacementFrame reversed{1000000, 500000, 200000, 100000};
  const auto bitmap = native_bitmap_destination(1, frame, reversed);
  ASSERT_TRUE(bitmap.has_value());
  const MilPoint low = frame.map_point_mil_unchecked(200000, 100000);
  const MilPoint high = frame.map_point_mil_unchecked(1000000, 500000);
  EXPECT_EQ(*bitmap, (DestinationRect{low.x, low.y, high.x, high.y}));
  // 800,000 native units at 10,000 to the mil are 80 mil.
  EXPECT_NEAR(bitmap->x_max - bitmap->x_min, 80.0, 1e-3);
  const auto vector = native_vector_destination(1, frame, reversed);
  ASSERT_TRUE(vector.has_value());
  // The tolerance is needed because the vector form rebuilds its high corner in single precision.
  EXPECT_NEAR(vector->y_max - vector->y_min, 40.0, 1e-3);
}

TEST(ImageBorder, SquareCornersInEitherCornerOrder) {
  const NativeShapeFrame frame = NativeShapeFrame::standard();
  const auto a = native_image_border(1, frame, {0, 0, 1000000, 500000}, 0x0000FF, 1);
  const auto b = native_image_border(1, frame, {1000000, 500000, 0, 0}, 0x0000FF, 1);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->rect, b->rect);
  EXPECT_EQ(a->rect.radius_x, 0);
  // The lowest byte of the colour number is red: 0x0000FF becomes ff0000, followed by a full alpha
  // of ff.
  EXPECT_EQ(a->stroke.color, "#ff0000ff");
  // A frame without width still gets a border. Width class 0 has a transformed width of zero, yet
  // its realized width stays positive so that the line shows.
  const auto thin = native_image_border(1, frame, {0, 0, 0, 500000}, 0, 0);
  ASSERT_TRUE(thin.has_value());
  EXPECT_EQ(thin->stroke.transformed_width_mil, 0);
  EXPECT_GT(thin->stroke.realized_width_mil, 0);
}

// A metafile of a header record (88 bytes) and an end record (20 bytes).
std::string metafile() {
  using core::testing::le32_bytes;
  // The 32 zero bytes put the signature at offset 40, the byte count at 48 and the record count at
  // 52, the offsets that the framing cases overwrite.
  std::string header = le32_bytes(1) + le32_bytes(88) + std::string(32, '\0') + le32_bytes(0x464D4520) +
                       le32_bytes(0x10000) + le32_bytes(108) + le32_bytes(2);
  header.resize(88, '\0');
  return header + le32_bytes(14) + le32_bytes(20) + std::string(12, '\0');
}

TEST(EmfFraming, RecordsMustTileTheDeclaredBytes) {
  EXPECT_TRUE(check_emf_framing(metafile()).has_value());
  // Each call starts from a fresh good metafile and changes one 32-bit field, so the cases do not
  // affect one another.
  const auto with = [](std::size_t at, std::uint32_t value) {
    std::string emf = metafile();
    emf.replace(at, 4, core::testing::le32_bytes(value));
    return emf;
  };
  const struct {
    const char* name;
    std::string emf;
  } broken[] = {
      {"too short", metafile().substr(0, 55)},
      {"no signature", with(40, 0)},
      {"bytes past the file", with(48, 200)},
      {"one record declared", with(52, 1)},
      {"three records declared", with(52, 3)},
      {"end record not last", with(88, 2)},
      {"record size not a multiple of 4", with(4, 90)},
      {"header first record missing", with(0, 14)},
  };
  for (const auto& c : broken) {
    SCOPED_TRACE(c.name);
    const auto framed = check_emf_framing(c.emf);
    ASSERT_FALSE(framed.has_value());
    EXPECT_EQ(std::get<SourceRenderError::ResourceInvalidSource>(framed.error().kind).reason,
              "invalid embedded EMF record framing");
  }
  EXPECT_EQ(read_emf_header_field(metafile(), 48), 108u);
  // Offset 104 reads the last four of the 108 bytes; 105 would need one byte more than there is
  // and is refused.
  EXPECT_EQ(read_emf_header_field(metafile(), 104), 0u);
  const auto past = read_emf_header_field(metafile(), 105);
  ASSERT_FALSE(past.has_value());
  EXPECT_EQ(std::get<SourceRenderError::ResourceInvalidSource>(past.error().kind).reason,
            "invalid embedded EMF header field");
}

}  // namespace
}  // namespace norvex::schematic
