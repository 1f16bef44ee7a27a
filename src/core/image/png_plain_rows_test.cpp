#include "core/image/png_plain_rows.hpp"

#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <expected>
#include <string>
#include <vector>

#include "core/image/encoded_raster.hpp"
#include "core/image/png_codec.hpp"
#include "core/image/rgba8_pixel_digest.hpp"

namespace norvex::core {
namespace {
// The fixtures' helpers are this file's own, apart from those of the other tests built with it.
namespace plain_rows_test {

std::string be32(std::uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
          static_cast<char>(value)};
}

std::string chunk(std::string_view type, std::string_view data) {
  std::string named = std::string(type) + std::string(data);
  const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(named.data()), static_cast<uInt>(named.size()));
  return be32(static_cast<std::uint32_t>(data.size())) + named + be32(static_cast<std::uint32_t>(crc));
}

const std::string kSignature("\x89PNG\r\n\x1A\n", 8);

std::string ihdr(std::uint32_t width, std::uint32_t height) {
  return chunk("IHDR", be32(width) + be32(height) + std::string("\x08\x06\x00\x00\x00", 5));
}

// Noise over the whole range of a byte in the left half, so that a filter undone against the
// wrong neighbour or without its wrap-around shows, and over four values in the right half, so
// that the Paeth predictor meets its ties.
std::string noise_pixels(std::uint32_t width, std::uint32_t height, std::uint32_t seed) {
  std::string pixels(std::size_t{width} * height * 4, '\0');
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    seed = seed * 1103515245u + 12345u;
    pixels[i] = static_cast<char>(i / 4 % width < width / 2 ? seed >> 24 : (seed >> 24) & 3);
  }
  return pixels;
}

// The filter bytes and rows of the pixels with row y filtered by filters[y % filters.size()]
// (0 None, 1 Sub, 2 Up, 3 Average, 4 Paeth), the row above the first being zeros.
std::string filtered_rows(std::uint32_t width, std::uint32_t height, const std::string& pixels,
                          const std::vector<int>& filters) {
  const std::size_t stride = std::size_t{width} * 4;
  const std::string zeros(stride, '\0');
  std::string out;
  for (std::uint32_t y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const unsigned char*>(pixels.data() + y * stride);
    const char* above_bytes = y == 0 ? zeros.data() : pixels.data() + (y - 1) * stride;
    const auto* above = reinterpret_cast<const unsigned char*>(above_bytes);
    const int filter = filters[y % filters.size()];
    out += static_cast<char>(filter);
    for (std::size_t i = 0; i < stride; ++i) {
      const int a = i >= 4 ? row[i - 4] : 0, b = above[i], c = i >= 4 ? above[i - 4] : 0;
      const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
      const int paeth = pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
      const int predicted[] = {0, a, b, (a + b) / 2, paeth};
      out += static_cast<char>(row[i] - predicted[filter]);
    }
  }
  return out;
}

// A zlib stream of `raw` (filter bytes and rows) with the given window.
std::string zlib_stream(const std::string& raw, int window_bits) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, window_bits, 9, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, raw.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data()));
  z.avail_in = static_cast<uInt>(raw.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// The stream in IDAT chunks of `piece` bytes.
std::string idat_chunks(std::string_view data, std::size_t piece) {
  std::string chunks;
  for (std::size_t at = 0; at < data.size(); at += piece) chunks += chunk("IDAT", data.substr(at, piece));
  return chunks;
}

// The library's own reading of a file, as the general decoder sets it up for plain RGBA8.
struct LibraryRun {
  char message[200] = "";
  std::string_view file;
  std::size_t offset = 0;
};

void library_error(png_structp png, png_const_charp message) {
  std::strncpy(static_cast<LibraryRun*>(png_get_error_ptr(png))->message, message, 199);
  png_longjmp(png, 1);
}
void library_warning(png_structp, png_const_charp) {}
void library_read(png_structp png, png_bytep out, std::size_t count) {
  auto* run = static_cast<LibraryRun*>(png_get_io_ptr(png));
  if (count > run->file.size() - run->offset) png_error(png, "PNG data ends early");
  std::memcpy(out, run->file.data() + run->offset, count);
  run->offset += count;
}

std::expected<std::string, std::string> library_pixels(std::string_view file, std::uint32_t width,
                                                       std::uint32_t height) {
  LibraryRun run;
  run.file = file;
  std::string pixels(std::size_t{width} * height * 4, '\0');
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &run, library_error, library_warning);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return std::unexpected(std::string(run.message));
  }
  png_set_read_fn(png, &run, library_read);
  png_read_info(png, info);
  for (std::uint32_t y = 0; y < height; ++y) {
    png_read_row(png, reinterpret_cast<png_bytep>(pixels.data() + std::size_t{y} * width * 4), nullptr);
  }
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return pixels;
}

TEST(PngPlainRows, ReadsTheLibrarysPixelsOrLeavesTheFileToIt) {
  constexpr std::uint32_t kWidth = 7, kHeight = 11;
  const std::string pixels = noise_pixels(kWidth, kHeight, 4321);
  // Every filter on rows of its own, and each as the first row's, where the row above is zeros.
  const std::string mixed = zlib_stream(filtered_rows(kWidth, kHeight, pixels, {0, 1, 2, 3, 4}), 15);
  const std::string paeth_first = zlib_stream(filtered_rows(kWidth, kHeight, pixels, {4, 3, 2, 1, 0}), 15);
  const std::string average_first = zlib_stream(filtered_rows(kWidth, kHeight, pixels, {3, 4, 0, 2, 1}), 15);
  const std::string up_first = zlib_stream(filtered_rows(kWidth, kHeight, pixels, {2, 2, 4}), 15);
  const std::string sub_only = zlib_stream(filtered_rows(kWidth, kHeight, pixels, {1}), 15);
  std::string raw;  // the filter bytes and rows, unfiltered
  for (std::uint32_t y = 0; y < kHeight; ++y) raw += '\0' + pixels.substr(std::size_t{y} * kWidth * 4, kWidth * 4);
  const std::string head = kSignature + ihdr(kWidth, kHeight);
  const std::string end = chunk("IEND", "");
  const auto file_of = [&](const std::string& data) { return head + idat_chunks(data, 8192) + end; };
  const auto with_byte = [](std::string data, std::size_t at, int value) {
    data[at] = static_cast<char>(value);
    return data;
  };
  // The data with a row's filter byte replaced: row 5 starts after five rows and their bytes.
  const std::string bad_filter = zlib_stream(with_byte(raw, 5 * (kWidth * 4 + 1), 5), 15);
  const std::string one_row_too_many = zlib_stream(raw + raw.substr(0, kWidth * 4 + 1), 15);
  // Rows 9 and 10 repeat rows 0 and 1, which lie further back than a 256-byte window reaches,
  // in a stream whose header names that window.
  std::string echoed = raw;
  echoed.replace(9 * (kWidth * 4 + 1), 2 * (kWidth * 4 + 1), raw.substr(0, 2 * (kWidth * 4 + 1)));
  std::string small_window = zlib_stream(echoed, 15);
  small_window[0] = 0x08;
  small_window[1] = static_cast<char>(31 - (0x08 * 256) % 31);
  std::string dictionary = mixed;
  const unsigned flags = (static_cast<unsigned char>(dictionary[1]) & 0xC0U) | 0x20U;
  dictionary[1] = static_cast<char>(flags + 31 - (static_cast<unsigned char>(dictionary[0]) * 256U + flags) % 31);
  std::string bad_checksum = zlib_stream(raw, 15);
  bad_checksum.back() = static_cast<char>(bad_checksum.back() ^ 1);
  std::string damaged_crc = file_of(mixed);
  damaged_crc[head.size() + 10] = static_cast<char>(damaged_crc[head.size() + 10] ^ 0x40);

  struct Case {
    const char* what;
    std::string file;
    PlainRowsOutcome outcome;
  };
  const Case cases[] = {
      {"every filter", file_of(mixed), PlainRowsOutcome::Read},
      {"Paeth first", file_of(paeth_first), PlainRowsOutcome::Read},
      {"Average first", file_of(average_first), PlainRowsOutcome::Read},
      {"Up first", file_of(up_first), PlainRowsOutcome::Read},
      {"Sub only", file_of(sub_only), PlainRowsOutcome::Read},
      {"unfiltered, small window", file_of(zlib_stream(raw, 9)), PlainRowsOutcome::Read},
      {"one byte a chunk, empty chunks between",
       head + idat_chunks(mixed.substr(0, 1), 1) + chunk("IDAT", "") + idat_chunks(mixed.substr(1), 1) + end,
       PlainRowsOutcome::Read},
      {"ancillary chunks first", head + chunk("tEXt", std::string("Title\0x", 7)) + chunk("zzZz", "?") +
                                     idat_chunks(mixed, 100) + end,
       PlainRowsOutcome::Read},
      {"ancillary chunk after the data", head + idat_chunks(mixed, 100) + chunk("tEXt", std::string("A\0b", 3)) + end,
       PlainRowsOutcome::Declined},
      {"palette chunk", head + chunk("PLTE", "abc") + idat_chunks(mixed, 100) + end, PlainRowsOutcome::Declined},
      {"two runs of data", head + idat_chunks(mixed.substr(0, 50), 50) + chunk("tEXt", std::string("A\0b", 3)) +
                               idat_chunks(mixed.substr(50), 50) + end,
       PlainRowsOutcome::Declined},
      {"no end chunk", head + idat_chunks(mixed, 100), PlainRowsOutcome::Declined},
      {"chunk checksum", damaged_crc, PlainRowsOutcome::Declined},
      {"preset dictionary", file_of(dictionary), PlainRowsOutcome::Declined},
      {"filter type 5", file_of(bad_filter), PlainRowsOutcome::CutShort},
      {"stream cut short", file_of(mixed.substr(0, mixed.size() / 2)), PlainRowsOutcome::CutShort},
      {"matches beyond the named window", file_of(small_window), PlainRowsOutcome::CutShort},
      {"a row too many", file_of(one_row_too_many), PlainRowsOutcome::UnsoundEnd},
      {"stream checksum", file_of(bad_checksum), PlainRowsOutcome::UnsoundEnd},
      {"bytes after the stream", file_of(mixed + "xyz"), PlainRowsOutcome::UnsoundEnd},
      {"checksum cut off", file_of(mixed.substr(0, mixed.size() - 2)), PlainRowsOutcome::UnsoundEnd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto expected = library_pixels(c.file, kWidth, kHeight);
    // Inflated in one call and many rows at a time, the stream comes to the same.
    for (const std::uint64_t whole_stream_bytes : {kWholeStreamBytes, std::uint64_t{0}}) {
      SCOPED_TRACE(whole_stream_bytes == 0 ? "many rows at a time" : "in one call");
      WholeRasterTarget direct(1 << 20, false);
      ASSERT_TRUE(direct.begin("PNG", kWidth, kHeight).has_value());
      EXPECT_EQ(read_plain_rgba8_rows(c.file, kWidth, kHeight, direct, whole_stream_bytes), c.outcome);
      if (c.outcome == PlainRowsOutcome::Read) {
        ASSERT_TRUE(expected.has_value()) << expected.error();
        EXPECT_TRUE(*expected == pixels);
        EXPECT_TRUE(std::move(direct).take().pixels == pixels);
      }
    }
    // Whatever the reader made of the file, the decoders give the library's pixels or its words,
    // for a target that takes the rows in order as for the whole picture.
    const auto decoded = decode_png_to_rgba8(c.file, 1 << 20);
    const auto encoded = encode_raster_rows(c.file, 1 << 20, 1 << 20);
    ASSERT_EQ(decoded.has_value(), expected.has_value());
    if (expected) {
      EXPECT_TRUE(decoded->pixels == *expected);
      ASSERT_TRUE(encoded.has_value()) << encoded.error();
      EXPECT_EQ(encoded->id, rgba8_pixel_digest(kWidth, kHeight, *expected));
    } else {
      EXPECT_EQ(decoded.error().reason, expected.error());
      EXPECT_EQ(decoded.error().kind, PngErrorKind::Corrupt);
      EXPECT_FALSE(encoded.has_value());
    }
  }
}

// A picture of some hundreds of kilobytes is read in one call, or in pieces of many rows: the rows
// come out as the library's, the first row of each piece filtered against the last of the one
// before, to a target that takes them where they lie as to the whole picture. Cut off in a later
// piece, the file is left to the library, which refuses it, and the rows' road gives no answer.
TEST(PngPlainRows, ReadsALargePictureAsTheLibraryDoes) {
  constexpr std::uint32_t kWidth = 1000, kHeight = 240;
  const std::string pixels = noise_pixels(kWidth, kHeight, 77);
  // Rows 65, 130 and 195, each the first of a piece, take Average, Paeth and Up.
  const std::string data = zlib_stream(filtered_rows(kWidth, kHeight, pixels, {0, 1, 3, 2, 4, 1, 2}), 15);
  const std::string head = kSignature + ihdr(kWidth, kHeight);
  const std::string end = chunk("IEND", "");
  const std::string file = head + idat_chunks(data, 65536) + end;

  for (const std::uint64_t whole_stream_bytes : {kWholeStreamBytes, std::uint64_t{0}}) {
    WholeRasterTarget direct(1 << 24, false);
    ASSERT_TRUE(direct.begin("PNG", kWidth, kHeight).has_value());
    EXPECT_EQ(read_plain_rgba8_rows(file, kWidth, kHeight, direct, whole_stream_bytes), PlainRowsOutcome::Read);
    EXPECT_TRUE(std::move(direct).take().pixels == pixels);
  }
  const auto encoded = encode_raster_rows(file, 1 << 24, 1 << 24);
  ASSERT_TRUE(encoded.has_value()) << encoded.error();
  EXPECT_EQ(encoded->id, rgba8_pixel_digest(kWidth, kHeight, pixels));
  const auto png = encode_png_rgba8(kWidth, kHeight, pixels, 1 << 24);
  ASSERT_TRUE(png.has_value());
  EXPECT_TRUE(encoded->png == *png);

  const std::string cut = head + idat_chunks(data.substr(0, data.size() * 3 / 4), 65536) + end;
  for (const std::uint64_t whole_stream_bytes : {kWholeStreamBytes, std::uint64_t{0}}) {
    WholeRasterTarget partial(1 << 24, false);
    ASSERT_TRUE(partial.begin("PNG", kWidth, kHeight).has_value());
    EXPECT_EQ(read_plain_rgba8_rows(cut, kWidth, kHeight, partial, whole_stream_bytes), PlainRowsOutcome::CutShort);
  }
  EXPECT_FALSE(library_pixels(cut, kWidth, kHeight).has_value());
  EXPECT_FALSE(decode_png_to_rgba8(cut, 1 << 24).has_value());
  EXPECT_FALSE(encode_raster_rows(cut, 1 << 24, 1 << 24).has_value());
}

}  // namespace plain_rows_test
}  // namespace
}  // namespace norvex::core
