#pragma once

// Pictures made smaller: the largest size of a picture's shape that fits a byte budget, and the
// reduction to it by averaging each box of source pixels into one (weighted by alpha, so that
// transparent pixels lend no colour). The reduction takes the source a row at a time, so a
// decoder feeding it holds one source row and the reduced picture, never the picture at its
// full size.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/image/raster_target.hpp"
#include "core/image/rgba8_image.hpp"

namespace norvex::core {

// The pictures a reduction takes on its way in: at most this many source pixels and this many
// on a side, which bounds both the source row it holds and the time it spends.
inline constexpr std::uint64_t kReducibleSourcePixelLimit = 536870912;
inline constexpr std::uint64_t kReducibleSourceSideLimit = 1048576;

// The largest width x height of the picture's shape (each side rounded down, at least 1) whose
// RGBA8 pixels take at most `max_bytes` with both sides at most 16384: the picture's own size
// when it fits, none when not even one pixel does.
std::optional<RasterSize> fit_rgba8_size(std::uint64_t width, std::uint64_t height, std::uint64_t max_bytes);

// Whether a picture of that size can be reduced on its way in.
bool reducible_source_size(std::uint64_t width, std::uint64_t height);

// A picture reduced to `size` as its decoder hands over its rows, each row once, top first or
// bottom first; rows never handed over are transparent. The source, given to `begin`, must be at
// least as large as `size` on both sides and reducible.
class ReducedRasterTarget final : public RasterTarget {
 public:
  explicit ReducedRasterTarget(RasterSize size) : size_(size) {}

  std::expected<void, RasterTargetError> begin(std::string_view format, std::uint32_t width,
                                               std::uint32_t height) override;
  bool needs_rows_in_order() const override { return true; }
  std::optional<RasterSize> reduced_size() const override { return size_; }
  unsigned char* row(std::uint32_t y) override;
  void row_done(std::uint32_t y) override;

  // The reduced picture, once the decoder has handed over its rows; a failure when the rows came
  // out of order.
  std::expected<Rgba8Image, std::string> finish() &&;

 private:
  void add_row(std::uint64_t band, const unsigned char* pixels);
  void flush_band();

  RasterSize size_;
  std::uint32_t source_width_ = 0;
  std::uint32_t source_height_ = 0;
  std::string row_;                       // the source row being written
  std::vector<std::uint32_t> columns_;    // first source column of each output column, and the width
  std::vector<std::uint64_t> sums_;       // per output column: alpha, then red, green, blue times alpha
  std::vector<bool> flushed_;             // per output row
  std::optional<std::uint64_t> band_;     // the output row being summed
  bool out_of_order_ = false;
  Rgba8Image image_;
};

// A decoded picture reduced to `size` (no larger on either side than the picture).
std::expected<Rgba8Image, std::string> reduce_rgba8(const Rgba8Image& image, RasterSize size);

}  // namespace norvex::core
