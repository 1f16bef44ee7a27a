#pragma once

// Where a raster decoder puts a picture as it decodes it: told the picture's size first, then
// handed one row at a time. Each format has one decoder, and it serves both the whole picture
// (`WholeRasterTarget`) and a picture reduced on its way in (`ReducedRasterTarget`, in
// rgba8_reduction.hpp), which never holds the picture at its full size.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "core/image/rgba8_image.hpp"

namespace norvex::core {

enum class RasterTargetFailure : std::uint8_t {
  Budget,  // the pixels would pass the target's limits
  Memory,  // memory could not be had
};

struct RasterTargetError {
  RasterTargetFailure kind = RasterTargetFailure::Budget;
  std::string reason;
};

class RasterTarget {
 public:
  RasterTarget() = default;
  RasterTarget(const RasterTarget&) = delete;
  RasterTarget& operator=(const RasterTarget&) = delete;
  virtual ~RasterTarget() = default;

  // The picture's size, given once before any row; `format` names the decoder in the texts of
  // the refusals.
  virtual std::expected<void, RasterTargetError> begin(std::string_view format, std::uint32_t width,
                                                       std::uint32_t height) = 0;
  // Whether every row must come once, all of them in one direction; a decoder that can only give
  // the rows of an interlaced picture in passes refuses such a target.
  virtual bool needs_rows_in_order() const = 0;
  // The size the picture is reduced to, none for the picture at its own size: a decoder that can
  // decode to a smaller size itself (and then hands over fewer rows, given to `begin` as the
  // picture's size) stays at or above it.
  virtual std::optional<RasterSize> reduced_size() const = 0;
  // The width x 4 bytes of row y (0 the top row) for the decoder to write, R, G, B, A. Bytes the
  // decoder leaves alone are transparent black; a row asked for again keeps what was written.
  virtual unsigned char* row(std::uint32_t y) = 0;
  // Row y is written.
  virtual void row_done(std::uint32_t y) = 0;
  // Row y handed over whole from the decoder's own memory, its `length` (width x 4) bytes as
  // `row` and `row_done` would take them; they stay as they are until the target has taken the
  // next row, or the decoder returns. A target that can read them where they lie does without
  // the copy.
  virtual void put_row(std::uint32_t y, const unsigned char* pixels, std::size_t length);
};

// The byte length of the picture's pixels, held to `max_decoded_bytes` and to the sides and the
// byte count of `checked_rgba8_byte_len`: what a target that takes the picture at its own size
// checks as it begins.
std::expected<std::uint64_t, RasterTargetError> checked_target_bytes(std::string_view format, std::uint32_t width,
                                                                     std::uint32_t height,
                                                                     std::uint64_t max_decoded_bytes);

// The whole picture at its own size, held to `max_decoded_bytes` (and to the sides and the byte
// count of `checked_rgba8_byte_len`) before anything is reserved. A decoder that writes every
// byte itself asks for an uncleared buffer.
class WholeRasterTarget final : public RasterTarget {
 public:
  WholeRasterTarget(std::uint64_t max_decoded_bytes, bool cleared)
      : max_decoded_bytes_(max_decoded_bytes), cleared_(cleared) {}

  std::expected<void, RasterTargetError> begin(std::string_view format, std::uint32_t width,
                                               std::uint32_t height) override;
  bool needs_rows_in_order() const override { return false; }
  std::optional<RasterSize> reduced_size() const override { return std::nullopt; }
  unsigned char* row(std::uint32_t y) override;
  void row_done(std::uint32_t) override {}

  Rgba8Image take() && { return std::move(image_); }

 private:
  std::uint64_t max_decoded_bytes_;
  bool cleared_;
  Rgba8Image image_;
};

}  // namespace norvex::core
