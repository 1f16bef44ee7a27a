/*
 * Picks a size that fits a byte budget and averages a picture down to it, one source row at a
 * time. `begin` checks the sizes, allocates all the working memory and works out which source
 * columns feed each output column. Each finished source row is then added to the running sums of
 * one output row, called a band; when a row of another band arrives, the sums are turned into
 * pixels and cleared. `finish` writes the last band and reports any ordering failure noted on the
 * way.
 */
#include "core/image/rgba8_reduction.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "core/image/checked_rgba8.hpp"
#include "platform/fallible_alloc.hpp"

namespace norvex::core {
namespace {

constexpr std::uint64_t kMaxSide = 16384;

// The first of the source rows (or columns) that output row (or column) `index` averages, of
// `source` spread over `output`: the boxes cover the source in order, each at least one wide.
std::uint64_t box_start(std::uint64_t index, std::uint64_t source, std::uint64_t output) {
  // Division rounded up. Spreading 10 over 4 gives starts 0, 3, 5, 8, and index 4 gives 10, the
  // end of the last box. `output` must not be zero, and no box is empty only while `source` is at
  // least `output`.
  return (index * source + output - 1) / output;
}

}  // namespace

std::optional<RasterSize> fit_rgba8_size(std::uint64_t width, std::uint64_t height, std::uint64_t max_bytes) {
  if (width == 0 || height == 0) return std::nullopt;
  const std::uint64_t max_pixels = max_bytes / 4;
  if (max_pixels == 0) return std::nullopt;
  // The sides are tested before the product is formed, so the multiplication cannot overflow
  // however large the arguments are.
  if (width <= kMaxSide && height <= kMaxSide && width * height <= max_pixels) {
    return RasterSize{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
  }
  const double w = static_cast<double>(width);
  const double h = static_cast<double>(height);
  // Dividing by one side and then the other avoids a 64-bit product that could overflow. For 4000
  // x 3000 and 4000000 bytes, 1000000 pixels are allowed, the scale is about 0.2887 and the result
  // is 1154 x 866.
  const double scale = std::min({std::sqrt(static_cast<double>(max_pixels) / w / h), static_cast<double>(kMaxSide) / w,
                                 static_cast<double>(kMaxSide) / h, 1.0});
  const auto side = [&](double full, std::uint64_t whole) {
    const double scaled = std::floor(full * scale);
    const auto limit = static_cast<double>(std::min(whole, kMaxSide));
    return static_cast<std::uint64_t>(std::clamp(scaled, 1.0, limit));
  };
  std::uint64_t fitted_width = side(w, width);
  std::uint64_t fitted_height = side(h, height);
  // Rounding may leave the product a little over: the longer side gives way.
  if (fitted_width * fitted_height > max_pixels) {
    // Raising a short side to 1 can overshoot by far more than rounding: 1000 x 1 with room for
    // 100 pixels first gives 316 x 1, and the width is then cut to 100.
    if (fitted_width >= fitted_height) {
      fitted_width = std::max<std::uint64_t>(1, max_pixels / fitted_height);
    } else {
      fitted_height = std::max<std::uint64_t>(1, max_pixels / fitted_width);
    }
  }
  if (fitted_width * fitted_height > max_pixels) return std::nullopt;
  return RasterSize{static_cast<std::uint32_t>(fitted_width), static_cast<std::uint32_t>(fitted_height)};
}

bool reducible_source_size(std::uint64_t width, std::uint64_t height) {
  return width >= 1 && height >= 1 && width <= kReducibleSourceSideLimit && height <= kReducibleSourceSideLimit &&
         width * height <= kReducibleSourcePixelLimit;
}

std::expected<void, RasterTargetError> ReducedRasterTarget::begin(std::string_view format, std::uint32_t width,
                                                                  std::uint32_t height) {
  const auto budget = [&](std::string reason) {
    return std::unexpected(RasterTargetError{RasterTargetFailure::Budget, std::move(reason)});
  };
  const auto bytes = checked_rgba8_byte_len(size_.width, size_.height);
  if (!bytes) return budget(bytes.error());
  if (!reducible_source_size(width, height)) return budget(fmt::format("{} picture is too large to reduce", format));
  // Enlarging would leave some boxes without a source pixel, and `flush_band` divides by the
  // number of pixels in a box.
  if (width < size_.width || height < size_.height) {
    return budget(fmt::format("{} picture is smaller than its reduced size", format));
  }
  source_width_ = width;
  source_height_ = height;
  // All the buffers are sized inside this one guarded step, so taking rows later needs no further
  // allocation for them.
  const bool allocated = platform::try_allocating([&] {
    row_.assign(std::size_t{width} * 4, '\0');
    columns_.resize(std::size_t{size_.width} + 1);
    sums_.assign(std::size_t{size_.width} * 4, 0);
    flushed_.assign(size_.height, false);
    image_.width = size_.width;
    image_.height = size_.height;
    image_.pixels.assign(static_cast<std::size_t>(*bytes), '\0');
  });
  if (!allocated) {
    return std::unexpected(
        RasterTargetError{RasterTargetFailure::Memory, fmt::format("{} reduced picture could not be allocated", format)});
  }
  // The extra last entry equals the source width, so column c always covers `columns_[c]` up to
  // but not including `columns_[c + 1]`.
  for (std::uint64_t x = 0; x <= size_.width; ++x) {
    columns_[x] = static_cast<std::uint32_t>(box_start(x, width, size_.width));
  }
  return {};
}

// One buffer serves every source row, so it is cleared here; otherwise bytes the decoder skips
// would show the previous row's pixels.
unsigned char* ReducedRasterTarget::row(std::uint32_t) {
  std::memset(row_.data(), 0, row_.size());
  return reinterpret_cast<unsigned char*>(row_.data());
}

void ReducedRasterTarget::row_done(std::uint32_t y) {
  // `row_done` returns nothing, so the failure is remembered here and reported by `finish`.
  if (y >= source_height_) {
    out_of_order_ = true;
    return;
  }
  // Matches the boxes of `box_start`: with 10 source rows and 4 output rows, rows 0 to 2 go to
  // band 0, 3 and 4 to band 1, 5 to 7 to band 2, 8 and 9 to band 3.
  const std::uint64_t band = std::uint64_t{y} * size_.height / source_height_;
  add_row(band, reinterpret_cast<const unsigned char*>(row_.data()));
}

void ReducedRasterTarget::add_row(std::uint64_t band, const unsigned char* pixels) {
  // A change of band means the previous one is complete. Returning to a band already written is
  // what marks the rows as out of order; this works the same from the top or the bottom, and order
  // within a band does not affect the sums.
  if (band_ != band) {
    flush_band();
    if (flushed_[band]) out_of_order_ = true;
    band_ = band;
  }
  for (std::uint32_t column = 0; column < size_.width; ++column) {
    std::uint64_t* sum = sums_.data() + std::size_t{column} * 4;
    for (std::uint32_t x = columns_[column]; x < columns_[column + 1]; ++x) {
      const unsigned char* p = pixels + std::size_t{x} * 4;
      const std::uint64_t alpha = p[3];
      if (alpha == 0) continue;
      // Colours are summed times alpha, and 64 bits hold this even for a box of 536870912 opaque
      // white pixels.
      sum[0] += alpha;
      sum[1] += p[0] * alpha;
      sum[2] += p[1] * alpha;
      sum[3] += p[2] * alpha;
    }
  }
}

void ReducedRasterTarget::flush_band() {
  if (!band_) return;
  const std::uint64_t band = *band_;
  flushed_[band] = true;
  // Counts the rows the box should have, not those that arrived, so missing rows weigh in as
  // transparent.
  const std::uint64_t rows =
      box_start(band + 1, source_height_, size_.height) - box_start(band, source_height_, size_.height);
  auto* out = reinterpret_cast<unsigned char*>(image_.pixels.data()) + band * size_.width * 4;
  for (std::uint32_t column = 0; column < size_.width; ++column) {
    std::uint64_t* sum = sums_.data() + std::size_t{column} * 4;
    const std::uint64_t count = rows * (columns_[column + 1] - columns_[column]);
    // Alpha is averaged over the whole box but colour over the alpha sum, both rounded to nearest.
    // One opaque red pixel among four gives alpha (255 + 2) / 4 = 64 and red (65025 + 127) / 255 =
    // 255, so the red fades without darkening.
    const std::uint64_t alpha = (sum[0] + count / 2) / count;
    unsigned char* pixel = out + std::size_t{column} * 4;
    // A box that averages to no alpha at all is transparent black, as a decoder leaves it.
    if (alpha != 0) {
      for (int c = 0; c < 3; ++c) pixel[c] = static_cast<unsigned char>((sum[c + 1] + sum[0] / 2) / sum[0]);
      pixel[3] = static_cast<unsigned char>(alpha);
    }
    std::fill(sum, sum + 4, 0);
  }
  // With no band current, another flush does nothing until a new row arrives.
  band_.reset();
}

std::expected<Rgba8Image, std::string> ReducedRasterTarget::finish() && {
  // No later row follows the last band to push it out, so it is written here.
  flush_band();
  if (out_of_order_) return std::unexpected("picture rows came out of order for its reduction");
  return std::move(image_);
}

std::expected<Rgba8Image, std::string> reduce_rgba8(const Rgba8Image& image, RasterSize size) {
  ReducedRasterTarget target(size);
  if (auto begun = target.begin("decoded", image.width, image.height); !begun) {
    return std::unexpected(std::move(begun.error().reason));
  }
  const std::size_t stride = std::size_t{image.width} * 4;
  // Checked before the loop, which copies a full stride for each row and would otherwise read past
  // a short buffer.
  if (image.pixels.size() != stride * image.height) return std::unexpected("decoded picture length differs from its size");
  for (std::uint32_t y = 0; y < image.height; ++y) {
    std::memcpy(target.row(y), image.pixels.data() + y * stride, stride);
    target.row_done(y);
  }
  return std::move(target).finish();
}

}  // namespace norvex::core
