#pragma once

// A raster picture turned into its pixel identity and its PNG file as its decoder hands over the
// rows, top first, so that it is never held whole: two rows and the encoder's state, where the
// whole picture would take its width x height x 4 bytes. The identity and the file are those of
// the whole decoded picture given to `rgba8_pixel_digest` and `encode_png_rgba8`.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "core/image/png_codec.hpp"
#include "core/image/raster_target.hpp"
#include "core/image/rgba8_pixel_digest.hpp"

namespace norvex::core {

struct EncodedRaster {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::string id;   // the pixel identity
  std::string png;  // the PNG file
};

// Takes the rows in order, each once; rows a decoder never hands over are transparent, as in a
// cleared whole picture. A decoder that goes back to an earlier row makes it fail.
class EncodedRasterTarget final : public RasterTarget {
 public:
  // `cleared`: whether the rows are transparent before the decoder writes them, for a decoder
  // that leaves bytes alone; one that writes every byte does without.
  EncodedRasterTarget(std::uint64_t max_decoded_bytes, std::uint64_t max_file_bytes, bool cleared)
      : max_decoded_bytes_(max_decoded_bytes), max_file_bytes_(max_file_bytes), cleared_(cleared) {}

  std::expected<void, RasterTargetError> begin(std::string_view format, std::uint32_t width,
                                               std::uint32_t height) override;
  bool needs_rows_in_order() const override { return true; }
  std::optional<RasterSize> reduced_size() const override { return std::nullopt; }
  unsigned char* row(std::uint32_t y) override;
  void row_done(std::uint32_t y) override;
  // The row digested and encoded where the decoder holds it, when it is the next one.
  void put_row(std::uint32_t y, const unsigned char* pixels, std::size_t length) override;

  // Once the decoder has handed over its rows: the identity and the file, or why there are none
  // (rows out of order, or the encoder's refusal).
  std::expected<EncodedRaster, std::string> finish() &&;

 private:
  // Row `next_` handed to the digest and the encoder, which reads it again as the row above the
  // next one.
  void hand_over(const unsigned char* row);
  void fail(std::string reason);

  std::uint64_t max_decoded_bytes_;
  std::uint64_t max_file_bytes_;
  bool cleared_;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  std::optional<Rgba8PixelDigest> digest_;
  std::optional<PngRowEncoder> encoder_;
  std::string rows_[2];   // row y in rows_[y % 2], the row above it in the other
  std::uint32_t next_ = 0;  // the next row to hand over
  bool writing_ = false;    // row `next_` is with the decoder
  // The row above row `next_` lies in the decoder's memory, which lasts only while it decodes.
  bool above_with_decoder_ = false;
  std::optional<std::string> failure_;
};

// The picture decoded, digested and encoded row by row: the outcome of `decode_raster_rgba8`
// under `max_decoded_bytes` followed by `rgba8_pixel_digest` and `encode_png_rgba8` under
// `max_file_bytes`, where all of them succeed. A failure says only that this road gave no answer:
// a decoder that gives its rows otherwise (a run-length bitmap, bottom first; an interlaced PNG
// or GIF, in passes), a refusal of the decoder or of the encoder. The whole picture's road then
// meets the refusal itself, with its own words.
std::expected<EncodedRaster, std::string> encode_raster_rows(std::string_view bytes, std::uint64_t max_decoded_bytes,
                                                             std::uint64_t max_file_bytes);

}  // namespace norvex::core
