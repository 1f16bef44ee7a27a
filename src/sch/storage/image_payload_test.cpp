/*
 * Builds small images byte by byte and checks how they are recognised, validated, unwrapped and
 * measured. The builders give a well-formed header by default and a test changes just the fields
 * it is about, so a refusal can be traced to them. make_bmp is both a subject of its own and the
 * preview that wrap puts before a class name and a native image. The tests share no state, so they
 * can run in any order.
 */
#include "sch/storage/image_payload.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>

namespace norvex::sch::schlib {
namespace {

// Stores the low `width` bytes of value, lowest first: 70 over 4 bytes becomes 46 00 00 00. It
// overwrites in place and does not grow the string, so at + width must not exceed b.size().
void put_le(std::string& b, std::size_t at, std::uint64_t value, int width) {
  for (int k = 0; k < width; ++k) b[at + k] = static_cast<char>((value >> (8 * k)) & 0xFF);
}

// The defaults give 70 bytes: 54 of headers and 16 of pixels, a row being 6 bytes padded to 8.
// Width and height are narrowed to their low 32 bits when written, so -2 is stored as FE FF FF FF.
struct BmpFields {
  std::int64_t width = 2;
  std::int64_t height = 2;
  std::uint16_t planes = 1;
  std::uint16_t bits = 24;
  std::uint32_t compression = 0;
  std::uint32_t size_image = 0;
  std::int64_t bf_size_delta = 0;  // added to the true length
  std::uint32_t bi_size = 40;
  std::uint32_t off_bits = 54;
  std::size_t pixel_bytes = 16;    // 2 rows of 8 bytes for 2x2 at 24 bits
};

std::string make_bmp(const BmpFields& f = {}) {
  std::string b(54 + f.pixel_bytes, '\0');
  b[0] = 'B';
  b[1] = 'M';
  // Derived from the real length, so another pixel_bytes still gives a matching header unless
  // bf_size_delta shifts it.
  put_le(b, 2, static_cast<std::uint64_t>(static_cast<std::int64_t>(b.size()) + f.bf_size_delta), 4);
  put_le(b, 10, f.off_bits, 4);
  put_le(b, 14, f.bi_size, 4);
  put_le(b, 18, static_cast<std::uint32_t>(f.width), 4);
  put_le(b, 22, static_cast<std::uint32_t>(f.height), 4);
  put_le(b, 26, f.planes, 2);
  put_le(b, 28, f.bits, 2);
  put_le(b, 30, f.compression, 4);
  put_le(b, 34, f.size_image, 4);
  return b;
}

// PNG numbers are big-endian, so the loop emits the highest byte first instead of using put_le.
// The literals need explicit lengths because a plain conversion would stop at the first NUL.
std::string make_png(std::uint32_t width = 3, std::uint32_t height = 4) {
  std::string b("\x89PNG\r\n\x1A\n", 8);
  b += std::string("\x00\x00\x00\x0DIHDR", 8);
  for (std::uint32_t v : {width, height}) {
    for (int k = 3; k >= 0; --k) b.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
  }
  b += std::string(13, '\0');  // rest of IHDR and its CRC
  return b;
}

// The class name is preceded by one length byte, 0B for "TdxPNGImage", so it must stay within 255
// bytes. The sum starts from a std::string, which makes the char an appended byte and not an
// integer addition.
std::string wrap(const std::string& native, const std::string& class_name) {
  return make_bmp() + static_cast<char>(class_name.size()) + class_name + native;
}

std::string reason_of(const SchError& error) { return error.structured(); }

TEST(ImageFormatDetection, RecognisesSignaturesAndSvgAfterBlanks) {
  struct Case {
    std::string bytes;
    std::optional<ImageFormat> format;
  };
  const std::string xml_declaration = "<?xml version=\"1.0\"?>";
  ASSERT_EQ(xml_declaration.size(), 21u);
  // A signature is enough here: "BM" alone counts as Bmp although header validation would refuse
  // it. Spaces and newlines may precede SVG text, but a vertical tab may not.
  for (const Case& c : std::initializer_list<Case>{
           {"", std::nullopt},
           {"B", std::nullopt},
           {make_png(), ImageFormat::Png},
           {"BM", ImageFormat::Bmp},
           {"\xFF\xD8\xFF", ImageFormat::Jpeg},
           {"GIF89a", ImageFormat::Gif},
           {std::string("\x01\x00\x00\x00", 4), ImageFormat::Emf},
           {"\xD7\xCD\xC6\x9A", ImageFormat::Wmf},
           {std::string("RIFF\x10\x00\x00\x00WEBP", 12), ImageFormat::WebP},
           {"  " + xml_declaration + "<svg/>", ImageFormat::Svg},
           {"\n<svg width='1'/>", ImageFormat::Svg},
           {"\x0B<svg/>", std::nullopt},
           {"<sv", std::nullopt},
       }) {
    EXPECT_EQ(detect_image_format(c.bytes), c.format) << c.bytes;
  }
}

TEST(EmbeddedBmp, RefusesBadHeadersWithTheirReasons) {
  struct Case {
    std::string bytes;
    const char* reason;
  };
  // The size stays at 70 bytes in each variant below. For too_big that matters: 3 rows of 8 bytes
  // from offset 54 end at 78, past the announced 70.
  BmpFields planes;
  planes.planes = 3;
  BmpFields zero_width;
  zero_width.width = 0;
  BmpFields min_height;
  // The lowest 32-bit value has no positive counterpart, so no row count can be taken from it.
  min_height.height = -2147483648LL;
  BmpFields bad_depth;
  bad_depth.bits = 7;
  BmpFields rle8_at_24;
  rle8_at_24.compression = 1;
  BmpFields rle8_no_size;
  rle8_no_size.compression = 1;
  rle8_no_size.bits = 8;
  BmpFields too_big;
  too_big.height = 3;
  BmpFields bf_beyond;
  bf_beyond.bf_size_delta = 1;
  BmpFields small_info;
  small_info.bi_size = 12;
  BmpFields offset_inside_header;
  offset_inside_header.off_bits = 40;
  // The first case has 53 bytes, one short of the two headers. bf_beyond announces 71 bytes where
  // 70 exist, and an offset of 40 would put pixels inside the headers.
  for (const Case& c : std::initializer_list<Case>{
           {std::string("BM") + std::string(51, '\0'), "embedded BMP header is truncated"},
           {make_bmp(bf_beyond), "invalid embedded BMP header extent"},
           {make_bmp(small_info), "invalid embedded BMP header extent"},
           {make_bmp(offset_inside_header), "invalid embedded BMP header extent"},
           {make_bmp(planes), "invalid embedded BMP dimensions or plane count"},
           {make_bmp(zero_width), "invalid embedded BMP dimensions or plane count"},
           {make_bmp(min_height), "invalid embedded BMP dimensions or plane count"},
           {make_bmp(bad_depth), "invalid embedded BMP bit depth or compression"},
           {make_bmp(rle8_at_24), "invalid embedded BMP bit depth or compression"},
           {make_bmp(rle8_no_size), "compressed embedded BMP has zero image size"},
           {make_bmp(too_big), "embedded BMP pixel span exceeds bfSize"},
       }) {
    auto result = validate_embedded_bmp(c.bytes);
    ASSERT_FALSE(result.has_value()) << c.reason;
    EXPECT_EQ(reason_of(result.error()),
              std::string("MalformedRecord { stream: \"Storage\", record_index: 0, byte_offset: 0, reason: \"") +
                  c.reason + "\" }");
  }
  auto good = validate_embedded_bmp(make_bmp());
  // Both levels are asserted before the double dereference: the outer one says no error, the inner
  // one that a header was found.
  ASSERT_TRUE(good.has_value() && good->has_value());
  EXPECT_EQ((*good)->bf_size, 70u);
  BmpFields bottom_up;
  bottom_up.height = -2;
  // A negative height passes, and its magnitude gives the rows: 2 rows still fit the 16 pixel
  // bytes.
  EXPECT_TRUE(validate_embedded_bmp(make_bmp(bottom_up)).has_value());
  // Bytes that are no BMP are not an error, so the outer value exists and holds an empty optional.
  EXPECT_FALSE(validate_embedded_bmp("PNG")->has_value());
}

TEST(EmbeddedPayload, SplitsWrappedPayloadsAndChecksTheNativeImage) {
  BmpFields three_planes;
  three_planes.planes = 3;
  struct Case {
    std::string payload;
    const char* reason;
  };
  // The first three cases cut the layout at successive points: a length of 11 with no name behind
  // it, a length of zero, and a full name with no image. The later ones show that a matching
  // signature is not enough, as a PNG of width 0 is refused under its own class.
  for (const Case& c : std::initializer_list<Case>{
           {make_bmp() + '\x0B', "invalid embedded image class length"},
           {make_bmp() + '\x00' + "x", "invalid embedded image class length"},
           {make_bmp() + '\x0B' + "TdxPNGImage", "embedded image native payload is empty"},
           {wrap(make_png(), "TMetafile"), "native payload does not match embedded image class"},
           {wrap("\xFF\xD8\xFF\xE0\x00\x00", "TJPEGImage"), "native payload does not match embedded image class"},
           {wrap(make_bmp(three_planes), "TBitmap"), "native payload does not match embedded image class"},
           {wrap(make_png(0, 4), "TdxPNGImage"), "native payload does not match embedded image class"},
           {wrap("<!DOCTYPE svg [<!ENTITY a 'b'>]><svg/>", "TSVGImage"),
            "native payload does not match embedded image class"},
           {wrap(make_png(), "TPicture"), "unknown embedded image class"},
           {wrap(make_png(), "T\xFF"), "embedded image class is not valid UTF-8"},
       }) {
    auto result = decode_embedded_image_payload(c.payload);
    ASSERT_FALSE(result.has_value()) << c.reason;
    EXPECT_NE(reason_of(result.error()).find(c.reason), std::string::npos) << reason_of(result.error());
  }

  const std::string png = make_png();
  // Kept in a named variable because the decoded fields are views into it; a temporary would leave
  // them dangling for the checks below.
  const std::string wrapped = wrap(png, "TdxPNGImage");
  auto decoded = decode_embedded_image_payload(wrapped);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->class_name, "TdxPNGImage");
  EXPECT_EQ(decoded->image, png);
  EXPECT_EQ(decoded->leading_bitmap->size(), 70u);
  // The two formats differ for a wrapped payload: the whole begins with the preview bitmap, while
  // the image is the native part.
  EXPECT_EQ(decoded->payload_format, ImageFormat::Bmp);
  EXPECT_EQ(decoded->image_format, ImageFormat::Png);

  // Without a class name the whole payload is the image. This covers a BMP with nothing after its
  // announced size, and empty input, which has no format but still decodes.
  for (const std::string& bare : {std::string(), std::string("B"), make_bmp(), std::string("<svg/>")}) {
    auto result = decode_embedded_image_payload(bare);
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->class_name.has_value());
    EXPECT_EQ(result->image, bare);
    EXPECT_EQ(result->image_format, detect_image_format(bare));
  }
  EXPECT_TRUE(decode_embedded_image_payload(wrap("<svg width='1' height='1'/>", "TSVGImage")).has_value());
  // The smallest metafile accepted here: the type at 0, the signature at 40 and at 48 a total size
  // equal to the 88 bytes present.
  std::string emf(88, '\0');
  emf[0] = 1;
  emf.replace(40, 4, " EMF");
  put_le(emf, 48, 88, 4);
  EXPECT_TRUE(decode_embedded_image_payload(wrap(emf, "TMetafile")).has_value());
  // One byte more than the data holds is enough for a refusal.
  put_le(emf, 48, 89, 4);
  EXPECT_FALSE(decode_embedded_image_payload(wrap(emf, "TMetafile")).has_value());
}

TEST(EmbeddedPayload, DamagedPayloadIsKeptWholeWithoutFormats) {
  auto payload = std::make_shared<const std::string>(std::string("BM") + std::string(10, 'x'));
  auto image = make_embedded_image(payload);
  // Compares the pointers, so the image must share the caller's buffer and not hold a copy.
  EXPECT_EQ(image->payload, payload);
  EXPECT_FALSE(image->payload_format.has_value());
  EXPECT_FALSE(image->native_format.has_value());
}

TEST(ImageSize, ReadsEachFormatsHeader) {
  using Size = std::optional<std::pair<std::uint32_t, std::uint32_t>>;
  std::string webp_lossless = "RIFF" + std::string(4, '\0') + "WEBPVP8L" + std::string(4, '\0') + "\x2F" +
                              std::string(4, '\0') + std::string(3, '\0');
  // The RIFF size leaves out the 8 bytes before its own content: 28 - 8 = 20. The chunk size 5
  // covers the 2F byte and the four packed bytes after it.
  put_le(webp_lossless, 4, webp_lossless.size() - 8, 4);
  put_le(webp_lossless, 16, 5, 4);
  // Width and height are packed as 14 bits each, less one: 3FFF is 16383, so both read as 16384.
  put_le(webp_lossless, 21, 0x0FFFFFFF, 4);
  // The E0 segment has to be skipped by its length, 4 including the length bytes, to reach C0.
  // There the height comes first: 00 20 is 32, 00 40 is 64.
  std::string jpeg = std::string("\xFF\xD8\xFF\xE0\x00\x04\x00\x00\xFF\xC0\x00\x0B\x08\x00\x20\x00\x40", 17) +
                     std::string(6, '\0');
  std::string tiff = std::string("II*\0\x08\0\0\0", 8) + std::string(2 + 24, '\0');
  // Two 12-byte entries follow the count, at 10 and 22. The width is a 16-bit value (type 3) and
  // the height a 32-bit one (type 4), so both value types are read.
  put_le(tiff, 8, 2, 2);
  put_le(tiff, 10, 256, 2), put_le(tiff, 12, 3, 2), put_le(tiff, 14, 1, 4), put_le(tiff, 18, 640, 2);
  put_le(tiff, 22, 257, 2), put_le(tiff, 24, 4, 2), put_le(tiff, 26, 1, 4), put_le(tiff, 30, 480, 4);
  std::string tiff_bad_type = tiff;
  put_le(tiff_bad_type, 12, 5, 2);
  BmpFields bottom_up;
  bottom_up.height = -2;
  struct Case {
    std::string bytes;
    Size size;
  };
  // In SVG the unit is dropped, a negative width sends the reader to the viewBox, and fractions
  // are cut: +100.9 gives 100 and 5e1 gives 50. A viewBox of five numbers or a sign pair such as
  // +- gives no size.
  for (const Case& c : std::initializer_list<Case>{
           {"<svg width=\"210mm\" height=\"297mm\"/>", Size{{210, 297}}},
           {"<svg width=\"-5\" height=\"297mm\" viewBox=\"0 0 100 50\"/>", Size{{100, 50}}},
           {"<svg width=\"-5\" height=\"297mm\" viewBox=\"0,0,100,50,7\"/>", std::nullopt},
           {"<svg viewBox=\"+1.5 -2 +100.9 5e1\"/>", Size{{100, 50}}},
           {"<svg viewBox=\"+-1 0 100 50\"/>", std::nullopt},
           {"<svg width=\".5\" height=\"2\"/>", std::nullopt},
           {"<!DOCTYPE svg><svg width=\"2\" height=\"2\"/>", std::nullopt},
           {webp_lossless, Size{{16384, 16384}}},
           {make_png(3, 4), Size{{3, 4}}},
           {make_bmp(bottom_up), Size{{2, 2}}},
           {jpeg, Size{{64, 32}}},
           {std::string("GIF89a\x05\x00\x07\x00", 10), Size{{5, 7}}},
           {tiff, Size{{640, 480}}},
           {tiff_bad_type, std::nullopt},
           {"random bytes", std::nullopt},
       }) {
    EXPECT_EQ(sniff_image_format(c.bytes), c.size) << c.bytes;
  }
}

}  // namespace
}  // namespace norvex::sch::schlib
