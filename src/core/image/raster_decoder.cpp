/*
 * Routes an embedded picture to the BMP, JPEG, GIF or PNG decoder that its leading bytes select.
 * Probing, whole decoding and row decoding each detect the format afresh from the same bytes, so
 * they need no earlier call and share no state. The reduced decode is the row decode run into a
 * target that averages. Failures come back as plain strings, whichever decoder they arose in.
 */
#include "core/image/raster_decoder.hpp"

#include "core/image/bmp_decoder.hpp"
#include "core/image/gif_decoder.hpp"
#include "core/image/jpeg_decoder.hpp"
#include "core/image/png_codec.hpp"
#include "core/image/rgba8_reduction.hpp"
#include "platform/forward_error.hpp"

namespace norvex::core {

// Each size test must come before the bytes are looked at, since indexing past the end of a view
// is undefined. The four signatures differ in their first byte, so the order of the tests does not
// affect the answer.
std::expected<RasterFormat, std::string> detect_raster_format(std::string_view b) {
  if (b.size() >= 2 && b[0] == 'B' && b[1] == 'M') return RasterFormat::Bmp;
  if (b.size() >= 8 && b.substr(0, 8) == std::string_view("\x89PNG\r\n\x1A\n", 8)) return RasterFormat::Png;
  if (b.size() >= 3 && b.substr(0, 3) == std::string_view("\xFF\xD8\xFF", 3)) return RasterFormat::Jpeg;
  if (b.size() >= 6 && (b.substr(0, 6) == "GIF87a" || b.substr(0, 6) == "GIF89a")) return RasterFormat::Gif;
  return std::unexpected("the picture's leading bytes name no raster format");
}

std::expected<RasterSize, std::string> probe_raster_size(std::string_view bytes) {
  auto format = detect_raster_format(bytes);
  if (!format) return platform::forward_error(format);
  // Generic because it takes whatever result type a header reader returns, needing only an error
  // to forward and a width and height.
  const auto as_size = [](auto size) -> std::expected<RasterSize, std::string> {
    if (!size) return platform::forward_error(size);
    return RasterSize{size->width, size->height};
  };
  switch (*format) {
    case RasterFormat::Bmp: return as_size(read_bmp_size(bytes));
    case RasterFormat::Jpeg: return as_size(read_jpeg_size(bytes));
    case RasterFormat::Gif: return as_size(read_gif_size(bytes));
    case RasterFormat::Png: {
      auto header = read_png_header(bytes);
      // PNG errors are a structure; only the reason fits the string error here, so the kind is
      // dropped.
      if (!header) return std::unexpected(std::move(header.error().reason));
      return RasterSize{header->width, header->height};
    }
  }
  // Every listed format returns above; this covers an enum value outside them, so that control
  // never runs off the end.
  return std::unexpected("the picture's leading bytes name no raster format");
}

std::expected<Rgba8Image, std::string> decode_raster_rgba8(std::string_view bytes, std::uint64_t max_decoded_bytes) {
  auto format = detect_raster_format(bytes);
  if (!format) return platform::forward_error(format);
  switch (*format) {
    case RasterFormat::Bmp: return decode_bmp_rgba8(bytes, max_decoded_bytes);
    case RasterFormat::Jpeg: return decode_jpeg_rgba8(bytes, max_decoded_bytes);
    case RasterFormat::Gif: return decode_gif_rgba8(bytes, max_decoded_bytes);
    case RasterFormat::Png: {
      auto image = decode_png_to_rgba8(bytes, max_decoded_bytes);
      if (!image) return std::unexpected(std::move(image.error().reason));
      // The PNG result has a different error type, so the image is moved into a new result.
      return std::move(*image);
    }
  }
  return std::unexpected("the picture's leading bytes name no raster format");
}

// A failure can come after some rows were handed over, so the target's contents count only on
// success.
std::expected<void, std::string> decode_raster_into(std::string_view bytes, RasterTarget& target) {
  auto format = detect_raster_format(bytes);
  if (!format) return platform::forward_error(format);
  switch (*format) {
    case RasterFormat::Bmp: return decode_bmp_into(bytes, target);
    case RasterFormat::Jpeg: return decode_jpeg_into(bytes, target);
    case RasterFormat::Gif: return decode_gif_into(bytes, target);
    case RasterFormat::Png: {
      auto png = decode_png_into(bytes, target);
      if (!png) return std::unexpected(std::move(png.error().reason));
      return {};
    }
  }
  return std::unexpected("the picture's leading bytes name no raster format");
}

std::expected<Rgba8Image, std::string> decode_raster_reduced(std::string_view bytes, RasterSize size) {
  ReducedRasterTarget target(size);
  // The target is finished only once decoding succeeds; finishing consumes it.
  if (auto decoded = decode_raster_into(bytes, target); !decoded) return platform::forward_error(decoded);
  return std::move(target).finish();
}

}  // namespace norvex::core
