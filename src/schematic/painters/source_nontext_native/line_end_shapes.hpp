#pragma once

// The shapes a Polyline can carry at its ends: fixed outlines in a local frame whose +x axis
// points away from the line, placed at the end vertex, turned by the end segment's direction
// and drawn through the one-command emitters.

#include <array>
#include <cstddef>
#include <cstdint>

#include "schematic/source/managed_matrix/managed_matrix.hpp"
#include "schematic/source/native_shape_frame/native_coordinates.hpp"
#include "schematic/painters/source_nontext_native/native_emitters.hpp"

namespace norvex::schematic {

enum class LineEndKind : std::int64_t {
  None = 0,
  OpenArrow = 1,
  SolidArrow = 2,
  OpenTail = 3,
  SolidTail = 4,
  Circle = 5,
  Square = 6,
};

// The local points of a kind, in their listed order (none for none and the circle).
struct LineEndPoints {
  std::array<NativeIntPoint, kMaxEmitterPoints> points{};
  std::size_t count = 0;
};
LineEndPoints line_end_local_points(std::int64_t kind, std::int32_t unit);

// Each point through the matrix, rounded back to native integers; all are turned before
// anything is drawn.
SourceRenderResult<LineEndPoints> transform_line_end_points(std::uint64_t slot, const ManagedMatrix& matrix,
                                                            const LineEndPoints& local);
// The placement matrix at the anchor turned by the angle, and the kind's turned points.
SourceRenderResult<LineEndPoints> place_line_end_points(std::uint64_t slot, NativeIntPoint anchor, float angle,
                                                        std::int64_t kind, std::int32_t unit);

// Kind 0 (and any kind beyond 6) draws nothing.
SourceRenderResult<void> emit_line_end_shape(const ShapeEmitterContext& context, NativeIntPoint anchor, float angle,
                                             std::int64_t kind, std::int32_t unit);

}  // namespace norvex::schematic
