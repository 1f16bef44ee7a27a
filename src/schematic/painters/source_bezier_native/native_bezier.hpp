#pragma once

// Native Bezier records drawn as polylines: each cubic segment flattened by five rounds of
// midpoint subdivision with integer rounding into a fixed buffer of 33 points, one command per
// segment, the cost of all segments tested before the first.

#include <array>
#include <cstddef>
#include <cstdint>

#include "schematic/source/native_shape_frame/native_coordinates.hpp"
#include "schematic/source/native_shape_frame/native_shape_frame.hpp"
#include "schematic/paint_sink/paint_sink.hpp"

namespace norvex::sch {
struct BezierRecord;
}

namespace norvex::schematic {

inline constexpr std::size_t kBezierSegmentPoints = 33;

// The points of one flattened segment, with the count of slots filled.
struct BezierPointBuffer {
  std::array<NativeIntPoint, kBezierSegmentPoints> points{};
  std::size_t count = 0;
};

// Appends 2^depth points (the last one P3); P0 is never written, so the caller puts it first.
// Returns false, writing nothing, when the points would not fit the buffer.
bool subdivide_cubic_bezier(BezierPointBuffer& buffer, const std::array<NativeIntPoint, 4>& control, std::uint8_t depth);

// Segment k of a record of n >= 4 vertices uses vertices 3k to 3k + 3; vertices after the last
// whole segment are not drawn. A record of fewer vertices draws as straight segments.
SourceRenderResult<void> paint_native_bezier(std::uint64_t slot, const sch::BezierRecord& bezier,
                                             const NativeShapeFrame& frame, std::uint32_t color, PaintSink& sink);

}  // namespace norvex::schematic
