/*
 * Builds small BMP, PNG, JPEG and GIF files in memory and returns each as a string of bytes. The
 * bitmap is put together by hand from little-endian fields, while the other formats go through
 * libpng, libjpeg and giflib. The PNG and GIF writers append to the result through callbacks,
 * whereas libjpeg fills a buffer of its own that is copied out at the end. Callers supply pixel
 * data already in the layout the format's writer expects, and its length is not checked here.
 */
#include "core/image/image_fixture_test_support.hpp"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

namespace norvex::core::testing {

std::string byte_string(std::initializer_list<int> values) {
  std::string out;
  for (const int v : values) out.push_back(static_cast<char>(v));
  return out;
}

std::string le32_bytes(std::uint32_t v) {
  std::string out(4, '\0');
  // The lowest byte goes first: 0x12345678 becomes 78 56 34 12.
  for (int i = 0; i < 4; ++i) out[static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return out;
}

namespace {
std::string le16_bytes(std::uint16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
}  // namespace

std::string bmp_file(std::int32_t width, std::int32_t height, std::uint16_t bits, std::uint32_t compression,
                     std::string_view palette, std::string_view pixels, std::string_view extra) {
  // The pixel offset counts the 14-byte file header, the 40-byte info header, the masks and the
  // palette, so the appends below must keep that order. With a 16-byte palette and no masks it is
  // 70.
  const std::uint32_t offset = static_cast<std::uint32_t>(14 + 40 + extra.size() + palette.size());
  const std::uint32_t size = offset + static_cast<std::uint32_t>(pixels.size());
  std::string out = "BM" + le32_bytes(size) + le32_bytes(0) + le32_bytes(offset);
  // A negative size keeps its two's complement bits through the cast: a height of -2 is stored as
  // FE FF FF FF.
  out += le32_bytes(40) + le32_bytes(static_cast<std::uint32_t>(width)) + le32_bytes(static_cast<std::uint32_t>(height));
  out += le16_bytes(1) + le16_bytes(bits) + le32_bytes(compression) + le32_bytes(static_cast<std::uint32_t>(pixels.size()));
  out += le32_bytes(2835) + le32_bytes(2835) + le32_bytes(0) + le32_bytes(0);
  out.append(extra);
  out.append(palette);
  // The pixels go in as given, so any padding of rows to four bytes must already be in them.
  out.append(pixels);
  return out;
}

namespace {
// The io pointer must be the `std::string` handed to `png_set_write_fn`, as the cast cannot check
// it.
void append_png(png_structp png, png_bytep data, std::size_t n) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), n);
}
// Given no flush function, libpng would fall back on its stdio one, which takes the io pointer for
// a `FILE`.
void no_flush(png_structp) {}
}  // namespace

std::string png_file(std::uint32_t width, std::uint32_t height, int colour_type, int bit_depth, std::string_view rows,
                     std::string_view palette, std::string_view transparency, bool interlaced) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, append_png, no_flush);
  png_set_IHDR(png, info, width, height, bit_depth, colour_type, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Only whole triples count; with none, no PLTE chunk is written.
  std::vector<png_color> colours(palette.size() / 3);
  for (std::size_t i = 0; i < colours.size(); ++i) {
    colours[i] = {static_cast<png_byte>(palette[i * 3]), static_cast<png_byte>(palette[i * 3 + 1]),
                  static_cast<png_byte>(palette[i * 3 + 2])};
  }
  if (!colours.empty()) png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
  if (!transparency.empty()) {
    png_set_tRNS(png, info, reinterpret_cast<png_bytep>(const_cast<char*>(transparency.data())),
                 static_cast<int>(transparency.size()), nullptr);
  }
  // Writes the chunks that precede the image data, so the palette and transparency have to be set
  // by now.
  png_write_info(png, info);
  // The row length comes from the data and not from the width: 8 bytes over 4 rows give 2 bytes a
  // row, so all rows must be equally long.
  const std::size_t stride = rows.size() / height;
  std::vector<png_bytep> pointers(height);
  for (std::uint32_t y = 0; y < height; ++y) {
    pointers[y] = reinterpret_cast<png_bytep>(const_cast<char*>(rows.data() + y * stride));
  }
  // libpng makes the Adam7 passes itself from the full set of row pointers, so `rows` has the same
  // layout whether interlaced or not.
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::string halves_png(std::uint32_t width, std::uint32_t height, bool interlaced) {
  const std::size_t row_bytes = (width + 7) / 8;
  std::string row(row_bytes, '\0');
  // Pixels fill each byte from its high bit down. At width 10, columns 5 to 9 are set, giving the
  // bytes 07 C0; an odd width gives the extra column to the white half.
  for (std::uint32_t x = width / 2; x < width; ++x) row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
  std::string rows;
  rows.reserve(row_bytes * height);
  for (std::uint32_t y = 0; y < height; ++y) rows += row;
  return png_file(width, height, 0, 1, rows, "", "", interlaced);
}

std::string jpeg_file(std::uint32_t width, std::uint32_t height, std::string_view rgb, bool progressive) {
  jpeg_compress_struct info{};
  jpeg_error_mgr error{};
  // The standard error manager prints its message and exits the process, so a libjpeg failure does
  // not return to the caller.
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on the input colour space set above, and they reset quality and scan
  // script, so both are chosen afterwards.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  if (progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(const_cast<char*>(rgb.data() + info.next_scanline * width * 3));
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // `buffer` and `size` are final only after `jpeg_finish_compress`; the memory comes from malloc
  // and is the caller's to free.
  std::string out(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  return out;
}

namespace {
int append_gif(GifFileType* file, const GifByteType* data, int n) {
  static_cast<std::string*>(file->UserData)->append(reinterpret_cast<const char*>(data), static_cast<std::size_t>(n));
  // giflib compares this count with the one it asked for and treats a difference as a write
  // failure.
  return n;
}
}  // namespace

std::string gif_file(std::uint16_t width, std::uint16_t height, std::string_view colours,
                     const std::vector<GifFrame>& frames) {
  std::string out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, append_gif, &error);
  const int count = static_cast<int>(colours.size() / 3);
  // giflib's tables hold a power of two of entries, so the count is rounded up: 5 colours take 3
  // bits and 8 entries, the spare ones staying black. The least is 2 entries.
  int bits = 1;
  while ((1 << bits) < count) ++bits;
  ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
  for (int i = 0; i < count; ++i) {
    map->Colors[i] = {static_cast<GifByteType>(colours[static_cast<std::size_t>(i) * 3]),
                      static_cast<GifByteType>(colours[static_cast<std::size_t>(i) * 3 + 1]),
                      static_cast<GifByteType>(colours[static_cast<std::size_t>(i) * 3 + 2])};
  }
  // Has to come before the screen descriptor, which writes the version stamp; graphic control
  // extensions belong to GIF89a.
  EGifSetGifVersion(gif, true);
  EGifPutScreenDesc(gif, width, height, bits, 0, map);
  for (const GifFrame& frame : frames) {
    if (frame.transparent >= 0) {
      // Flags with the transparency bit set, two bytes of delay, then the transparent index.
      // Reading it back, giflib puts the length in front, so the decoder finds these at `block[1]`
      // and `block[4]`.
      GifByteType control[4] = {1, 0, 0, static_cast<GifByteType>(frame.transparent)};
      EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
    }
    EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, false, nullptr);
    for (int y = 0; y < frame.height; ++y) {
      EGifPutLine(gif, const_cast<GifPixelType*>(frame.indexes.data() + static_cast<std::size_t>(y) * frame.width),
                  frame.width);
    }
  }
  // Closing writes the trailer and frees the handle. The screen descriptor took its own copy of
  // the colour map, so `map` is still freed here.
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

}  // namespace norvex::core::testing
