/*
 * Checks how a metafile's size is settled: which payloads of preview, class wrapper and metafile
 * are admitted, and how frame and reference device give a size in points. One synthetic metafile
 * serves both tests; the first spoils one part of the payload per case, the second follows the
 * arithmetic per axis and then through the whole header.
 */
#include <gtest/gtest.h>

#include <string>

#include "schematic/painters/source_image_native/emf_test_support.hpp"
#include "schematic/painters/source_image_native/native_image_geometry.hpp"

namespace norvex::schematic {
namespace {

using namespace testing;  // NOLINT: the metafile builder

// The frame is 25.4 mm by 50.8 mm, and 1920 pixels over 508 mm make 96 to the inch, so the size
// comes out at 72 by 144 points.
std::string emf_road_metafile() {
  EmfShape shape;
  shape.frame_right = 2540;
  shape.frame_bottom = 5080;
  shape.device_cx = shape.device_cy = 1920;
  shape.mm_cx = shape.mm_cy = 508;
  return emf_metafile({}, shape);
}

TEST(NativeEmfSize, ThePreviewHeaderMustBeExactlyAPreviewOfItsSize) {
  const std::string emf = emf_road_metafile();
  const std::string payload = emf_picture_payload(emf, 3, 2);
  const auto admitted = admit_emf_with_preview(4, payload);
  ASSERT_TRUE(admitted) << emf_outcome(admitted.error());
  EXPECT_EQ(*admitted, emf);

  // The byte 9 is the length of the class name behind it; the two must change together.
  const auto with_preview = [&](std::string preview) { return preview + static_cast<char>(9) + "TMetafile" + emf; };
  // Overwrites one 32-bit field of a good preview header, so that field alone causes the refusal.
  const auto patched = [&](std::size_t at, std::uint32_t value) {
    std::string preview = bmp_preview(3, 2);
    preview.replace(at, 4, emf_word(value));
    return with_preview(preview);
  };
  // Offset 52 holds the record count. With only a header and an end record present, a count of
  // three breaks the framing.
  std::string three_records = emf;
  three_records.replace(52, 4, emf_word(3));
  const struct {
    const char* name;
    std::string payload;
    std::string expected;
  } cases[] = {
      {"32 bits a pixel", with_preview(bmp_preview(3, 2, 32)), "refused at slot 4"},
      {"top-down rows", with_preview(bmp_preview(3, -2)), "refused at slot 4"},
      {"a reserved field set", patched(6, 1), "refused at slot 4"},
      {"important colours", patched(50, 1), "refused at slot 4"},
      {"no resolution", patched(38, 0), "refused at slot 4"},
      {"a palette", patched(46, 1), "refused at slot 4"},
      {"an image size of its own", patched(34, 5), "refused at slot 4"},
      {"no preview", emf, "refused at slot 4"},
      {"broken framing behind the preview", bmp_preview(3, 2) + static_cast<char>(9) + "TMetafile" + three_records,
       "ResourceInvalidSource: invalid embedded EMF record framing"},
      // A preview needs 54 bytes, so the split itself already fails on a 53-byte payload.
      {"a 53-byte payload", with_preview(bmp_preview(3, 2)).substr(0, 53),
       "embedded BMP header is truncated"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = admit_emf_with_preview(4, c.payload);
    ASSERT_FALSE(r);
    // A substring match, since some expectations leave out the variant that the outcome text puts
    // ahead of the reason.
    EXPECT_NE(emf_outcome(r.error()).find(c.expected), std::string::npos) << emf_outcome(r.error());
  }
}

TEST(NativeEmfSize, TheFrameInPointsAtTheReferenceResolution) {
  // One inch of frame on a 1920-pixel, 508-mm device (96 dpi): 96 pixels, 97 with both edges.
  EXPECT_EQ(emf_frame_device_pixels(1, 0, 2540, 1920, 508), 97u);
  // 97 pixels at 96 to the inch are 72.75 points, rounded down to 72; 193 pixels are 144.75 and
  // give 144.
  EXPECT_EQ(emf_frame_extent_points(1, 0, 2540, 1920, 508), 72u);
  EXPECT_EQ(emf_frame_device_pixels(1, 0, 5080, 1920, 508), 193u);
  EXPECT_EQ(emf_frame_extent_points(1, 0, 5080, 1920, 508), 144u);
  EXPECT_EQ(native_emf_size(1, emf_road_metafile()), (PixelSize{72, 144}));
  // An empty frame, reversed edges, no device pixels, a millimetre size of 2^24 + 1, which a float
  // cannot hold exactly, and 0.1 mm of frame: one pixel, 0.75 points, rounded down to none.
  for (const auto& [low, high, device, mm] : {std::tuple{10u, 10u, 1920u, 508u}, std::tuple{20u, 10u, 1920u, 508u},
                                              std::tuple{0u, 2540u, 0u, 508u}, std::tuple{0u, 2540u, 1920u, 16777217u},
                                              std::tuple{0u, 10u, 1920u, 508u}}) {
    const auto r = emf_frame_extent_points(6, low, high, device, mm);
    ASSERT_FALSE(r) << low << " " << high << " " << device << " " << mm;  // the last is below one point
    EXPECT_EQ(emf_outcome(r.error()), "refused at slot 6");
  }
  // Framing needs 88 header bytes, so an 83-byte metafile fails there before its fields are read.
  const auto short_emf = native_emf_size(1, emf_road_metafile().substr(0, 83));
  EXPECT_EQ(emf_outcome(short_emf.error()), "ResourceInvalidSource: invalid embedded EMF record framing");
}

}  // namespace
}  // namespace norvex::schematic
