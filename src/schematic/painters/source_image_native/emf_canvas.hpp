#pragma once

// The metafile player's raster: logical coordinates scaled into sixteenths of a pixel with a
// rounding that single precision settles unambiguously (ambiguous ones are refused), one-pixel
// horizontal and vertical lines, solid rectangle fills clipped to the canvas and the clip, and
// the final conversion into RGBA8. No anti-aliasing, no blending, no raster operation but copy.
// Every write is charged to the pass's work budget first; the preflight pass passes no scratch
// raster and so runs the same checks and charges without writing.

#include <cstdint>
#include <string>

#include "schematic/paint_sink/accounting/source_render_error.hpp"
#include "schematic/painters/source_image_native/emf_record_reader.hpp"

namespace norvex::schematic {

// Raster pixels per logical unit on each axis.
struct EmfAxisScales {
  float sx = 1;
  float sy = 1;
};

// Sixteenths of a raster pixel.
struct EmfFixedPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const EmfFixedPoint&) const = default;
};

// Covers left <= x < right, top <= y < bottom. Also a logical rectangle before mapping.
struct EmfPixelRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  bool operator==(const EmfPixelRect&) const = default;
};

// Every pixel of the scratch raster starts as blue 0x0C, green 0x0B, red 0x0D, spare 0.
inline constexpr char kEmfUntouchedPixel[4] = {0x0C, 0x0B, 0x0D, 0x00};

// |v| × scale × 16 rounded half up, with the sign of v; refused when the scale is not a positive
// normal value, |v| passes 2^24, or the single-precision bracket of the product is too small,
// too large or straddles a rounding boundary.
SourceRenderResult<std::int32_t> emf_fixed_coordinate(std::uint64_t slot, float scale, std::int32_t v);
SourceRenderResult<EmfFixedPoint> map_emf_point(std::uint64_t slot, EmfAxisScales scales, std::int32_t x,
                                                std::int32_t y);
// floor(f / 16 + 1/2).
constexpr std::int32_t emf_whole_pixel(std::int32_t fixed) { return ((fixed >> 3) + 1) >> 1; }
// Each coordinate made fixed and rounded to a whole pixel; not reordered.
SourceRenderResult<EmfPixelRect> map_emf_rect(std::uint64_t slot, EmfAxisScales scales, const EmfPixelRect& logical);

// A one-pixel horizontal or vertical line between two fixed points; the direction decides which
// end pixel is covered. Zero-length and slanted lines are refused. `scratch` is null in the
// preflight pass.
SourceRenderResult<void> draw_emf_cosmetic_line(std::uint64_t slot, EmfFixedPoint a, EmfFixedPoint b,
                                                std::uint32_t colour, const EmfPixelRect& canvas,
                                                const EmfPixelRect& clip, EmfBudget& budget, std::string* scratch);
// The rectangle within the canvas and the clip, charged by its area ("EMF raster work budget
// exceeded") and, with a scratch raster, painted in the COLORREF colour 0x00BBGGRR.
SourceRenderResult<void> fill_emf_rect(const EmfPixelRect& canvas, const EmfPixelRect& clip, const EmfPixelRect& rect,
                                       std::uint32_t colour, EmfBudget& budget, std::string* scratch);

// The byte length of a width × height RGBA8 raster: Limit "Paint IR image resource budget
// exceeded" when both sides are at most 16384, else the dimension failure.
SourceRenderResult<std::uint64_t> emf_raster_byte_length(std::uint32_t width, std::uint32_t height);
// The scratch raster of that length, every pixel untouched ("EMF scratch allocation failed").
SourceRenderResult<std::string> allocate_emf_scratch(std::uint64_t length);
// In place: untouched-coloured pixels become transparent black, every other one opaque RGBA.
SourceRenderResult<void> finish_emf_raster(std::uint32_t width, std::uint32_t height, std::string& scratch);

}  // namespace norvex::schematic
