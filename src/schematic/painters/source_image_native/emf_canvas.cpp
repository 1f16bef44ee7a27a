/*
 * Turns logical metafile coordinates into pixels and paints them into a raw four-byte-per-pixel
 * string. Points become sixteenths of a pixel first; rectangles are then rounded to whole pixels,
 * while lines choose their pixels from the sixteenths and are handed on as one-pixel-thick
 * rectangles. All painting ends in fill_emf_rect, which clips, charges the budget and writes. A
 * raster is allocated full of marker pixels, painted, and finished once, when the markers left
 * over become transparent.
 */
#include "schematic/painters/source_image_native/emf_canvas.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/image/checked_rgba8.hpp"
#include "platform/fallible_alloc.hpp"
#include "platform/memory.hpp"
#include "schematic/source/managed_matrix/managed_matrix.hpp"
#include "platform/forward_error.hpp"

namespace norvex::schematic {
namespace {

using Error = SourceRenderError;

// False for zero, subnormal, infinite and NaN values alike.
bool normal_double(double v) { return std::isnormal(v); }

std::unexpected<Error> scratch_length_differs() {
  return std::unexpected(Error{Error::ResourceBackend{"EMF scratch pixel length differs"}});
}

}  // namespace

SourceRenderResult<std::int32_t> emf_fixed_coordinate(std::uint64_t slot, float scale, std::int32_t v) {
  // Widened before negating, since the lowest 32-bit value has no positive counterpart. Up to
  // 16777216, which is 2^24, every integer is exact in single precision, so the conversion below
  // loses nothing.
  const std::int64_t magnitude = v < 0 ? -std::int64_t{v} : std::int64_t{v};
  if (!emf_positive_normal(scale) || magnitude > 16777216) return std::unexpected(emf_refusal(slot));
  // Zero is answered only after the scale has been checked, and before the lower bound below,
  // which would refuse it.
  if (v == 0) return 0;
  const float t = scale * 16.0F;
  if (!emf_positive_normal(t)) return std::unexpected(emf_refusal(slot));
  // A product of two single-precision values is exact in double precision.
  const double m = static_cast<double>(static_cast<float>(magnitude)) * static_cast<double>(t);
  // lo and hi are the single-precision neighbours around the exact product, or the same value when
  // the product fits exactly.
  const float lo = round_down_to_float(m);
  const float hi = static_cast<double>(lo) == m ? lo : std::nextafter(lo, std::numeric_limits<float>::infinity());
  const double lo_d = lo;
  const double hi_d = hi;
  // The comparisons are negated so that NaN fails too. The largest single-precision value under
  // the upper bound is 2147483520, so the rounded result still fits 32 bits.
  if (!(lo_d >= 0.001953125) || !normal_double(lo_d) || !(lo_d < 2147483647.0) || !normal_double(hi_d) ||
      !(hi_d < 2147483647.0)) {
    return std::unexpected(emf_refusal(slot));
  }
  const double a = std::floor(lo_d + 0.5);
  const double b = std::floor(hi_d + 0.5);
  // The bracket straddles a rounding boundary: which pixel the coordinate falls on is unsettled.
  if (a != b) return std::unexpected(emf_refusal(slot));
  const auto whole = static_cast<std::int32_t>(a);
  // Rounding was done on the magnitude, so halves move away from zero: 1.5 sixteenths gives 2 and
  // -1.5 gives -2.
  return v < 0 ? -whole : whole;
}

SourceRenderResult<EmfFixedPoint> map_emf_point(std::uint64_t slot, EmfAxisScales scales, std::int32_t x,
                                                std::int32_t y) {
  auto fx = emf_fixed_coordinate(slot, scales.sx, x);
  if (!fx) return platform::forward_error(fx);
  auto fy = emf_fixed_coordinate(slot, scales.sy, y);
  if (!fy) return platform::forward_error(fy);
  return EmfFixedPoint{*fx, *fy};
}

SourceRenderResult<EmfPixelRect> map_emf_rect(std::uint64_t slot, EmfAxisScales scales, const EmfPixelRect& logical) {
  auto top_left = map_emf_point(slot, scales, logical.left, logical.top);
  if (!top_left) return platform::forward_error(top_left);
  auto bottom_right = map_emf_point(slot, scales, logical.right, logical.bottom);
  if (!bottom_right) return platform::forward_error(bottom_right);
  return EmfPixelRect{emf_whole_pixel(top_left->x), emf_whole_pixel(top_left->y), emf_whole_pixel(bottom_right->x),
                      emf_whole_pixel(bottom_right->y)};
}

SourceRenderResult<void> draw_emf_cosmetic_line(std::uint64_t slot, EmfFixedPoint a, EmfFixedPoint b,
                                                std::uint32_t colour, const EmfPixelRect& canvas,
                                                const EmfPixelRect& clip, EmfBudget& budget, std::string* scratch) {
  if (a == b) return std::unexpected(emf_refusal(slot));
  // c is the coordinate that stays the same along the line, s the start and e the end on the other
  // axis.
  std::int32_t c = 0;
  std::int32_t s = 0;
  std::int32_t e = 0;
  const bool horizontal = a.y == b.y;
  if (horizontal) {
    c = a.y, s = a.x, e = b.x;
  } else if (a.x == b.x) {
    c = a.x, s = a.y, e = b.y;
  } else {
    return std::unexpected(emf_refusal(slot));
  }
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  const std::int64_t span = std::int64_t{e} - s;
  if (c == kMin || s == kMin || e == kMin || span > 2147483647 || span < -2147483647) {
    return std::unexpected(emf_refusal(slot));
  }
  // Keeps c + 7 below from overflowing.
  if (c > std::numeric_limits<std::int32_t>::max() - 7) return std::unexpected(emf_refusal(slot));
  const auto frac = [](std::int32_t v) { return v & 15; };
  const auto whole = [](std::int32_t v) { return v >> 4; };
  const auto flag = [](bool x) { return x ? 1 : 0; };
  const std::int32_t fc = frac(c);
  // The distance of the line from the middle of its pixel, in sixteenths: 3 gives 5, 12 gives 4,
  // and 8 gives 0.
  const std::int32_t d = fc > 8 ? fc - 8 : 8 - fc;
  std::int32_t first = 0;
  std::int32_t last = 0;
  if (s < e) {
    // An end moves on to the next pixel once its fraction reaches d. The test for a non-zero
    // fraction matters when d is 0, where an end exactly on a pixel edge would otherwise move as
    // well. From 0 to 160 at c = 8 this gives 0 and 10, so pixels 0 to 9.
    if (fc != 0) {
      first = whole(s) + flag(frac(s) != 0 && frac(s) >= d);
      last = whole(e) + flag(frac(e) != 0 && frac(e) >= d);
    } else {
      // On a pixel edge d is 8, but the end moves on only from 9, so a fraction of exactly 8
      // stays.
      first = whole(s) + flag(frac(s) >= 9);
      last = whole(e) + flag(frac(e) >= 9);
    }
  } else if (fc != 0) {
    // Drawn backwards, the range runs from e to s and is shifted by one, so the start pixel is
    // covered and the end pixel is not. From 160 to 0 at c = 8 it is 1 to 11, pixels 1 to 10.
    first = whole(e) + flag(frac(e) + d >= 17) + 1;
    last = whole(s) + flag(frac(s) + d >= 17) + 1;
  } else {
    first = whole(e) + flag(frac(e) >= 9) + 1;
    last = whole(s) + flag(frac(s) >= 9) + 1;
  }
  // Exactly half a pixel rounds down here, unlike in emf_whole_pixel: c = 8 gives 0 and c = 9
  // gives 1.
  const std::int32_t across = (c + 7) >> 4;
  // A very short line can have first equal to last, as from 1 to 4 at c = 8, where both are 1. The
  // rectangle is then empty and the call succeeds without painting.
  const EmfPixelRect rect = horizontal ? EmfPixelRect{first, across, last, across + 1}
                                       : EmfPixelRect{across, first, across + 1, last};
  return fill_emf_rect(canvas, clip, rect, colour, budget, scratch);
}

SourceRenderResult<void> fill_emf_rect(const EmfPixelRect& canvas, const EmfPixelRect& clip, const EmfPixelRect& rect,
                                       std::uint32_t colour, EmfBudget& budget, std::string* scratch) {
  const std::int32_t left = std::max({canvas.left, clip.left, rect.left});
  const std::int32_t top = std::max({canvas.top, clip.top, rect.top});
  const std::int32_t right = std::min({canvas.right, clip.right, rect.right});
  const std::int32_t bottom = std::min({canvas.bottom, clip.bottom, rect.bottom});
  // Empty and inverted rectangles, and those wholly clipped away, succeed without a charge.
  if (left >= right || top >= bottom) return {};
  const auto width = static_cast<std::uint64_t>(std::int64_t{right} - left);
  const auto height = static_cast<std::uint64_t>(std::int64_t{bottom} - top);
  if (auto charged = budget.charge(width * height, "EMF raster work budget exceeded"); !charged) return charged;
  if (scratch == nullptr) return {};
  const auto canvas_width = static_cast<std::uint64_t>(std::int64_t{canvas.right} - canvas.left);
  const auto canvas_height = static_cast<std::uint64_t>(std::int64_t{canvas.bottom} - canvas.top);
  // Checked before the first write, because the row offsets below rely on a raster of exactly this
  // size.
  if (scratch->size() != 4 * canvas_width * canvas_height) return scratch_length_differs();
  const char pixel[4] = {static_cast<char>((colour >> 16) & 0xFF), static_cast<char>((colour >> 8) & 0xFF),
                         static_cast<char>(colour & 0xFF), 0};
  for (std::int32_t y = top; y < bottom; ++y) {
    // y and left are used as they are, so the canvas has to start at (0, 0). On a canvas 16 wide,
    // pixel (2, 2) begins at byte 4 × (2 × 16 + 2) = 136.
    char* row = scratch->data() + 4 * (static_cast<std::uint64_t>(y) * canvas_width + static_cast<std::uint64_t>(left));
    for (std::uint64_t x = 0; x < width; ++x) std::memcpy(row + 4 * x, pixel, 4);
  }
  return {};
}

SourceRenderResult<std::uint64_t> emf_raster_byte_length(std::uint32_t width, std::uint32_t height) {
  auto n = core::checked_rgba8_byte_len(width, height);
  if (n) return *n;
  // With both sides in range the failure can only be about the total size, as for 16384 × 16384; a
  // side of 0 or above 16384 passes on the dimension error instead.
  if (width >= 1 && width <= 16384 && height >= 1 && height <= 16384) {
    return std::unexpected(Error{Error::Limit{"Paint IR image resource budget exceeded"}});
  }
  return std::unexpected(Error{Error::ResourceInvalidSource{std::move(n.error())}});
}

SourceRenderResult<std::string> allocate_emf_scratch(std::uint64_t length) {
  std::string scratch;
  // Written once, with the marker: one marker, then the filled part copied onto the rest,
  // doubling each time.
  const auto write_markers = [](char* data, std::size_t size) {
    platform::prefer_huge_pages(data, size);
    // With no bytes to fill, the four-byte marker would be written past the end.
    if (size == 0) return size;
    std::memcpy(data, kEmfUntouchedPixel, 4);
    // For 52 bytes the copies are 4, 8, 16 and then the remaining 20; the minimum stops the last
    // one at the end.
    for (std::size_t filled = 4; filled < size; filled *= 2) {
      std::memcpy(data + filled, data, std::min(filled, size - filled));
    }
    return size;
  };
  // A length that is not a multiple of 4 is refused before allocating, since it would leave a
  // partial pixel. An allocation that fails comes back as the same error value.
  if (length % 4 != 0 ||
      !platform::try_allocating([&] { scratch.resize_and_overwrite(static_cast<std::size_t>(length), write_markers); })) {
    return std::unexpected(Error{Error::ResourceBackend{"EMF scratch allocation failed"}});
  }
  return scratch;
}

SourceRenderResult<void> finish_emf_raster(std::uint32_t width, std::uint32_t height, std::string& scratch) {
  auto n = emf_raster_byte_length(width, height);
  if (!n) return platform::forward_error(n);
  if (scratch.size() != *n) return scratch_length_differs();
  // Not repeatable: a second pass would swap red and blue back and make the transparent pixels
  // opaque black.
  for (std::size_t at = 0; at < scratch.size(); at += 4) {
    unsigned char* p = reinterpret_cast<unsigned char*>(scratch.data()) + at;
    const unsigned char blue = p[0];
    // The spare byte is not compared, and a pixel painted in exactly this colour becomes
    // transparent like an untouched one.
    if (blue == 0x0C && p[1] == 0x0B && p[2] == 0x0D) {
      p[0] = p[1] = p[2] = p[3] = 0;
    } else {
      p[0] = p[2];
      p[2] = blue;
      p[3] = 0xFF;
    }
  }
  return {};
}

}  // namespace norvex::schematic
